# The board, the move rules and the wall sensing.
add_executable(board_core_test
  ${CMAKE_CURRENT_LIST_DIR}/board_grid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_moves_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_sensing_test.cpp)
target_link_libraries(board_core_test PRIVATE dedale_board dedale_test_support GTest::gtest_main)
dedale_suite_tests(board_core_test)
