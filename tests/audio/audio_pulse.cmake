# The layer on a real sound server of the test's own, PulseAudio or PipeWire, one process per
# test since OpenAL Soft picks its drivers once per process: a server lost and back, one that
# starts late, streamed sounds through a loss and return, the names the desktop's volume control
# shows, the quiet looks for a device while none answers, PipeWire's socket taken by something
# that is no PipeWire, and a sink at another rate than the server's default.
foreach(name audio_pulse_loss_test audio_pulse_late_test audio_pulse_stream_test
        audio_pulse_mixer_test audio_pulse_quiet_test audio_pulse_fallback_test
        audio_pulse_rate_test)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE dedale_audio dedale_pulse_server GTest::gtest_main)
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES TIMEOUT 60 COST 5)
endforeach()
