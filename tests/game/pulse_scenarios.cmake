# The real game on a real PulseAudio server of the test's own: the server's loss and return,
# heard on its monitor.
add_executable(pulse_scenario_test ${CMAKE_CURRENT_LIST_DIR}/pulse_scenario_test.cpp)
target_link_libraries(pulse_scenario_test PRIVATE dedale_game_runner dedale_pulse_server
                      GTest::gtest_main)
gtest_discover_tests(pulse_scenario_test PROPERTIES TIMEOUT 60)
