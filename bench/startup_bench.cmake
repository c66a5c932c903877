# The game's start-up with the full pack: `startup_time [runs]` prints the median.
add_executable(startup_time ${CMAKE_CURRENT_LIST_DIR}/startup_time.cpp)
target_link_libraries(startup_time PRIVATE dedale_game_runner)
target_compile_definitions(startup_time PRIVATE
  DEDALE_SHORT_INTRO_PACK="${CMAKE_BINARY_DIR}/pack-short-intro")
add_dependencies(startup_time level_pack_short_intro)
