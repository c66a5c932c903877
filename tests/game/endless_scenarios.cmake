# Endless play in the real game, through a pseudo-terminal and the wave writer.
add_executable(endless_scenario_test ${CMAKE_CURRENT_LIST_DIR}/endless_scenario_test.cpp)
target_link_libraries(endless_scenario_test PRIVATE dedale_game_runner dedale_game
  GTest::gtest_main)
gtest_discover_tests(endless_scenario_test PROPERTIES TIMEOUT 60)
