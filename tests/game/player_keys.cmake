# The keys that tell a player where they are and the walls around, and the volumes.
add_executable(player_keys_test ${CMAKE_CURRENT_LIST_DIR}/player_keys_test.cpp)
target_link_libraries(player_keys_test PRIVATE dedale_game dedale_test_support GTest::gtest_main)
dedale_suite_tests(player_keys_test)

# The gallery of sounds against the cues of play, on an audio system rendering into memory.
add_executable(gallery_test ${CMAKE_CURRENT_LIST_DIR}/gallery_test.cpp)
target_link_libraries(gallery_test PRIVATE dedale_game dedale_levels dedale_test_support GTest::gtest_main)
dedale_suite_tests(gallery_test)

# The same on the real game in a pseudo-terminal, with its recorded mix and a speech-dispatcher
# of the test's own.
add_executable(player_keys_scenario_test ${CMAKE_CURRENT_LIST_DIR}/player_keys_scenario_test.cpp)
target_link_libraries(player_keys_scenario_test PRIVATE dedale_game_runner dedale_speech_server
  GTest::gtest_main)
gtest_discover_tests(player_keys_scenario_test PROPERTIES TIMEOUT 60)
