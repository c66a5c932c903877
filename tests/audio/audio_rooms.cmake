# The system libraries of the audio layer, each included by its own room only.
add_test(NAME AudioRooms.EachSystemLibraryIsIncludedByItsOwnRoomOnly
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/rooms_check.sh ${CMAKE_SOURCE_DIR})
