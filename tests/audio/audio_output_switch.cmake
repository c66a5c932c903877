# The output switch on a real PulseAudio server of the test's own, one process per test since
# OpenAL Soft picks its drivers once per process: queries between a loss and the next update,
# and a shutdown while the watch waits on a server that never answers.
foreach(name audio_lost_query_test audio_slow_open_test)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE dedale_audio dedale_pulse_server GTest::gtest_main)
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES TIMEOUT 60)
endforeach()
