# The committed maps, the timer rule, and the level pack the build lays out.
add_executable(level_pack_test
  ${CMAKE_CURRENT_LIST_DIR}/level_maps_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_timer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_pack_test.cpp)
target_link_libraries(level_pack_test PRIVATE
  dedale_pack_core dedale_board dedale_levels dedale_audio dedale_sound dedale_cues
  dedale_sound_distance
  GTest::gtest_main)
target_compile_definitions(level_pack_test PRIVATE
  DEDALE_LEVELS_DIR="${CMAKE_SOURCE_DIR}/levels"
  DEDALE_PACK_DIR="${CMAKE_BINARY_DIR}/pack"
  DEDALE_PACK_TOOL="$<TARGET_FILE:make_sound_pack>")
# The tests read the pack in the build tree; make sure it is there and current.
add_dependencies(level_pack_test level_pack)
dedale_suite_tests(level_pack_test)

# The pack's walls, corners and beacon played by the game's own cues into memory.
add_executable(pack_cues_test ${CMAKE_CURRENT_LIST_DIR}/pack_cues_test.cpp)
target_link_libraries(pack_cues_test PRIVATE dedale_cues dedale_sound_distance GTest::gtest_main)
target_compile_definitions(pack_cues_test PRIVATE DEDALE_PACK_DIR="${CMAKE_BINARY_DIR}/pack")
add_dependencies(pack_cues_test level_pack)
dedale_suite_tests(pack_cues_test)
