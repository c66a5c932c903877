# Sound files decoded: formats, errors and limits.
add_executable(audio_decode_test ${CMAKE_CURRENT_LIST_DIR}/audio_decode_test.cpp)
target_link_libraries(audio_decode_test PRIVATE dedale_audio dedale_test_support
  GTest::gtest_main)
dedale_suite_tests(audio_decode_test)
