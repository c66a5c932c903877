# The real game with a settings file of the test's own, and a command line over it.
add_executable(settings_scenario_test ${CMAKE_CURRENT_LIST_DIR}/settings_scenario_test.cpp)
target_link_libraries(settings_scenario_test PRIVATE dedale_game_runner GTest::gtest_main)
gtest_discover_tests(settings_scenario_test PROPERTIES TIMEOUT 60)
