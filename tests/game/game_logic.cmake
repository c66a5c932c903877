add_executable(game_logic_test ${CMAKE_CURRENT_LIST_DIR}/game_logic_test.cpp)
target_link_libraries(game_logic_test PRIVATE dedale_game GTest::gtest_main)
gtest_discover_tests(game_logic_test)
