add_executable(cue_corner_test ${CMAKE_CURRENT_LIST_DIR}/cue_corner_test.cpp)
target_link_libraries(cue_corner_test PRIVATE dedale_cues GTest::gtest_main)
dedale_suite_tests(cue_corner_test)

add_executable(cue_loopback_test ${CMAKE_CURRENT_LIST_DIR}/cue_loopback_test.cpp)
target_link_libraries(cue_loopback_test PRIVATE dedale_cues dedale_test_support GTest::gtest_main)
dedale_suite_tests(cue_loopback_test)
