# The peak limiter on signals made for it.
add_executable(audio_peak_limiter_test ${CMAKE_CURRENT_LIST_DIR}/audio_peak_limiter_test.cpp)
target_link_libraries(audio_peak_limiter_test PRIVATE dedale_audio_limiter GTest::gtest_main)
dedale_suite_tests(audio_peak_limiter_test)
