# The option library shared by the three programs, parsed in the test's own process.
add_executable(command_line_test ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp)
target_link_libraries(command_line_test PRIVATE dedale_cli GTest::gtest_main)
dedale_suite_tests(command_line_test)
