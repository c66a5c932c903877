add_executable(game_logic_test ${CMAKE_CURRENT_LIST_DIR}/game_logic_test.cpp)
target_link_libraries(game_logic_test PRIVATE dedale_game GTest::gtest_main)
dedale_suite_tests(game_logic_test)

# Passes of a level attempt on a loopback audio system, with the game's clock held still.
add_executable(idle_reminder_test ${CMAKE_CURRENT_LIST_DIR}/idle_reminder_test.cpp)
target_link_libraries(idle_reminder_test PRIVATE dedale_game dedale_test_support GTest::gtest_main)
dedale_suite_tests(idle_reminder_test)

# A run of the game that ends on an audio error, in the test's own process.
add_executable(audio_error_test ${CMAKE_CURRENT_LIST_DIR}/audio_error_test.cpp)
target_link_libraries(audio_error_test PRIVATE dedale_game dedale_test_support GTest::gtest_main)
gtest_discover_tests(audio_error_test)

# The game's option table, read from argument lists.
add_executable(start_options_test ${CMAKE_CURRENT_LIST_DIR}/start_options_test.cpp)
target_link_libraries(start_options_test PRIVATE dedale_game dedale_cli GTest::gtest_main)
dedale_suite_tests(start_options_test)
