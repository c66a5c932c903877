# Which sound list a tree plays for a language.
add_executable(level_tree_test ${CMAKE_CURRENT_LIST_DIR}/level_tree_test.cpp)
target_link_libraries(level_tree_test PRIVATE dedale_levels dedale_test_support GTest::gtest_main)
dedale_suite_tests(level_tree_test)
