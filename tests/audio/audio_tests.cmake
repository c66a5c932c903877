# The audio layer, measured on rendered samples: loopback mixing and the real output paths
# (each device test runs in its own process, since OpenAL Soft reads its configuration once per
# process). Each room of the layer has its tests in a folder of its own, below.
# The quick ones on the loopback mixer run one test per suite (one process each).
foreach(name audio_loopback_test audio_wave_output_test audio_silent_output_test
        audio_rebuild_test audio_voice_pool_test)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE dedale_audio dedale_test_support GTest::gtest_main)
endforeach()
foreach(name audio_loopback_test audio_rebuild_test audio_voice_pool_test)
  dedale_suite_tests(${name})
endforeach()
foreach(name audio_wave_output_test audio_silent_output_test)
  gtest_discover_tests(${name})
endforeach()

file(GLOB rooms CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/*.cmake)
foreach(room ${rooms})
  include(${room})
endforeach()
