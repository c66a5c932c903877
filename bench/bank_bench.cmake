# The sound bank's release of a level's sounds: `level_release [runs]` prints the resident
# memory at every level start of a six-level run, and the peak.
add_executable(level_release ${CMAKE_CURRENT_LIST_DIR}/level_release.cpp)
target_link_libraries(level_release PRIVATE dedale_game_runner)
