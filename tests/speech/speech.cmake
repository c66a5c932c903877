# The speech library: its queue's rules, the protocol's text, and the speaker against a real
# speech-dispatcher of the test's own (skipped where speech-dispatcher is not installed) and
# against servers that misbehave.
add_executable(speech_queue_test ${CMAKE_CURRENT_LIST_DIR}/speech_queue_test.cpp)
target_link_libraries(speech_queue_test PRIVATE dedale_speech GTest::gtest_main)
dedale_suite_tests(speech_queue_test)

add_executable(speaker_test ${CMAKE_CURRENT_LIST_DIR}/speaker_test.cpp)
target_link_libraries(speaker_test PRIVATE dedale_speech dedale_speech_server GTest::gtest_main)
gtest_discover_tests(speaker_test PROPERTIES TIMEOUT 60)

add_executable(ssip_test ${CMAKE_CURRENT_LIST_DIR}/ssip_test.cpp)
target_link_libraries(ssip_test PRIVATE dedale_speech GTest::gtest_main)
dedale_suite_tests(ssip_test)

# The real game against speech servers that misbehave.
add_executable(broken_server_game_test ${CMAKE_CURRENT_LIST_DIR}/broken_server_game_test.cpp)
target_link_libraries(broken_server_game_test PRIVATE dedale_game_runner dedale_speech_server
  GTest::gtest_main)
gtest_discover_tests(broken_server_game_test PROPERTIES TIMEOUT 60)
