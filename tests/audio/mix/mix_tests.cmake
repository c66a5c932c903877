# The mix: OpenAL Soft's configuration as the layer writes it, and streamed sounds, on the
# loopback mixer and through OpenAL Soft's wave writer. The streaming cases run one test each,
# as scripts/check-threads leaves one of them out by name.
foreach(name audio_latency_config_test audio_stream_test audio_stream_wave_test)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE dedale_audio dedale_test_support GTest::gtest_main)
  gtest_discover_tests(${name})
endforeach()
