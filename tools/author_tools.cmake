# Level authors' tools: dedale-check reads a level tree as the game would, dedale-gen makes
# new mazes. Their logic sits in libraries the tests call directly.
add_library(dedale_level_check ${CMAKE_CURRENT_LIST_DIR}/level_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check_map.cpp ${CMAKE_CURRENT_LIST_DIR}/check_sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check_budget.cpp ${CMAKE_CURRENT_LIST_DIR}/check_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check_format.cpp)
dedale_headers(dedale_level_check)
target_link_libraries(dedale_level_check PUBLIC dedale_board dedale_levels dedale_text
  PRIVATE dedale_i18n dedale_sound dedale_sound_list dedale_audio)

add_executable(dedale-check ${CMAKE_CURRENT_LIST_DIR}/dedale_check.cpp)
target_link_libraries(dedale-check PRIVATE dedale_level_check dedale_levels dedale_cli
  dedale_i18n)

add_executable(dedale-gen ${CMAKE_CURRENT_LIST_DIR}/dedale_gen.cpp)
target_link_libraries(dedale-gen PRIVATE dedale_pack_core dedale_levels dedale_cli dedale_i18n)

set_target_properties(dedale-check dedale-gen PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
