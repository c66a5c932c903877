# The real game with --parole on a real speech-dispatcher of the test's own: what it says,
# in order, the sound output lost and back on a PulseAudio server of its own, and a speech
# server that is missing or stops answering; and the speech and the recorded sentences taking
# turns, timed by a module that speaks at a voice's pace and the server's monitor.
add_executable(speech_scenario_test ${CMAKE_CURRENT_LIST_DIR}/speech_scenario_test.cpp)
target_link_libraries(speech_scenario_test PRIVATE dedale_pulse_game dedale_speech_server dedale_sound
  GTest::gtest_main)
gtest_discover_tests(speech_scenario_test PROPERTIES TIMEOUT 60)
