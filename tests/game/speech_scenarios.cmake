# The real game with --parole on a real speech-dispatcher of the test's own: what it says,
# in order, the sound output lost and back on a PulseAudio server of its own, and a speech
# server that is missing or stops answering.
add_executable(speech_scenario_test ${CMAKE_CURRENT_LIST_DIR}/speech_scenario_test.cpp)
target_link_libraries(speech_scenario_test PRIVATE dedale_pulse_game dedale_speech_server
  GTest::gtest_main)
gtest_discover_tests(speech_scenario_test PROPERTIES TIMEOUT 60)
