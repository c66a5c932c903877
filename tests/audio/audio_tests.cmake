# The audio layer, measured on rendered samples: loopback mixing, decoding, and the real
# output paths (each device test runs in its own process, since OpenAL Soft reads its
# configuration once per process).
# The quick ones on the loopback mixer and the decoder run one test per suite (one process
# each); the streaming cases one test each, as scripts/check-threads leaves one of them out by
# name.
foreach(name audio_loopback_test audio_decode_test audio_wave_output_test
        audio_silent_output_test audio_latency_config_test audio_rebuild_test audio_stream_test
        audio_stream_wave_test audio_voice_pool_test audio_peak_limiter_test
        audio_stream_buffer_test audio_server_stream_test
        audio_thread_priority_test)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE dedale_audio dedale_test_support GTest::gtest_main)
endforeach()
foreach(name audio_loopback_test audio_decode_test audio_rebuild_test audio_voice_pool_test
        audio_peak_limiter_test audio_stream_buffer_test audio_server_stream_test
        audio_thread_priority_test)
  dedale_suite_tests(${name})
endforeach()
foreach(name audio_wave_output_test audio_silent_output_test audio_latency_config_test
        audio_stream_test audio_stream_wave_test)
  gtest_discover_tests(${name})
endforeach()
