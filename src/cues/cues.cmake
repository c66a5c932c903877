# The cues that make the maze audible: walls and corners, steps, bumps and the goal beacon.
add_library(dedale_cues ${CMAKE_CURRENT_LIST_DIR}/wall_cues.cpp ${CMAKE_CURRENT_LIST_DIR}/move_cues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mix_change.cpp)
dedale_headers(dedale_cues)
target_link_libraries(dedale_cues PUBLIC dedale_spatial dedale_sound dedale_board)
