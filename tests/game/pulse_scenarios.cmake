# The real game on a real PulseAudio server of the test's own: the server's loss and return,
# heard on its monitor. The helpers also serve the desktop benchmarks.
add_library(dedale_pulse_game STATIC ${CMAKE_CURRENT_LIST_DIR}/pulse_game.cpp)
target_link_libraries(dedale_pulse_game PUBLIC dedale_game_runner dedale_pulse_server)

add_executable(pulse_scenario_test ${CMAKE_CURRENT_LIST_DIR}/pulse_scenario_test.cpp)
target_link_libraries(pulse_scenario_test PRIVATE dedale_pulse_game GTest::gtest_main)
gtest_discover_tests(pulse_scenario_test PROPERTIES TIMEOUT 60)
