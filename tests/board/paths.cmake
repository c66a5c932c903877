add_executable(paths_test ${CMAKE_CURRENT_LIST_DIR}/paths_test.cpp)
target_link_libraries(paths_test PRIVATE dedale_board GTest::gtest_main)
dedale_suite_tests(paths_test)
