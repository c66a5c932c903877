# The audio layer, measured on rendered samples: loopback mixing, decoding, and the real
# output paths (each device test runs in its own process, since OpenAL Soft reads its
# configuration once per process).
foreach(name audio_loopback_test audio_decode_test audio_wave_output_test
        audio_silent_output_test audio_latency_config_test audio_rebuild_test audio_stream_test
        audio_stream_wave_test audio_voice_pool_test audio_peak_limiter_test)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE dedale_audio dedale_test_support GTest::gtest_main)
  gtest_discover_tests(${name})
endforeach()
