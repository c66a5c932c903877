# Endless play's generated levels, their timer through the loopback device, and the progress
# file.
add_executable(endless_test
  ${CMAKE_CURRENT_LIST_DIR}/endless_level_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/endless_timer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_test.cpp)
target_link_libraries(endless_test PRIVATE dedale_game dedale_test_support GTest::gtest_main)
dedale_suite_tests(endless_test)
