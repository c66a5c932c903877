# The real game as a job of an interactive bash on a pseudo-terminal: Ctrl-Z, then the shell's
# kill, in play and in the gallery, with and without speech on a speech-dispatcher of its own.
add_executable(job_control_test ${CMAKE_CURRENT_LIST_DIR}/job_control_test.cpp)
target_link_libraries(job_control_test PRIVATE dedale_game_runner dedale_speech_server
  GTest::gtest_main)
target_compile_definitions(job_control_test PRIVATE DEDALE_BINARY="$<TARGET_FILE:dedale>")
gtest_discover_tests(job_control_test PROPERTIES TIMEOUT 120)
