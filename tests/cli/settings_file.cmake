# The settings file's lines read against an option table, and merged under the command line.
add_executable(settings_file_test ${CMAKE_CURRENT_LIST_DIR}/settings_file_test.cpp)
target_link_libraries(settings_file_test PRIVATE dedale_cli GTest::gtest_main)
dedale_suite_tests(settings_file_test)
