# The map file read into the board, and its paths in the level tree.
add_executable(map_file_test ${CMAKE_CURRENT_LIST_DIR}/map_file_test.cpp)
target_link_libraries(map_file_test PRIVATE dedale_levels dedale_test_support GTest::gtest_main)
dedale_suite_tests(map_file_test)

# The small files the game and its tools write, replaced whole, and the folders made for them.
add_executable(written_file_test ${CMAKE_CURRENT_LIST_DIR}/written_file_test.cpp)
target_link_libraries(written_file_test PRIVATE dedale_levels dedale_test_support GTest::gtest_main)
dedale_suite_tests(written_file_test)
