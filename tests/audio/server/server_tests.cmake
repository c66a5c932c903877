# The server room's pure rules (the stream's buffer, the route and the protocol chosen, a
# thread's priority read back), one process per suite.
foreach(name audio_stream_buffer_test audio_server_stream_test audio_output_route_test
        audio_thread_priority_test)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE dedale_audio_server dedale_test_support
    GTest::gtest_main)
  dedale_suite_tests(${name})
endforeach()
# The sinks on a real sound server of the test's own, and libpipewire kept quiet where no
# PipeWire runs, one process per test.
foreach(name audio_pulse_sink_test audio_pipewire_quiet_test)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE dedale_audio dedale_pulse_server GTest::gtest_main)
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES TIMEOUT 60 COST 5)
endforeach()

# The stream's thread raised to real time through RealtimeKit on a system bus of the test's
# own: a probe that opens the stream, run as an unprivileged user.
add_executable(audio_realtime_probe ${CMAKE_CURRENT_LIST_DIR}/audio_realtime_probe.cpp)
target_link_libraries(audio_realtime_probe PRIVATE dedale_audio)
add_executable(audio_realtime_test ${CMAKE_CURRENT_LIST_DIR}/audio_realtime_test.cpp)
target_link_libraries(audio_realtime_test PRIVATE dedale_pulse_server dedale_system_bus
  GTest::gtest_main)
target_compile_definitions(audio_realtime_test PRIVATE
  DEDALE_REALTIME_PROBE="$<TARGET_FILE:audio_realtime_probe>")
add_dependencies(audio_realtime_test audio_realtime_probe)
gtest_discover_tests(audio_realtime_test NO_PRETTY_VALUES PROPERTIES TIMEOUT 60 COST 5)
