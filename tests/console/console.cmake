# The console layer: the key decoder on its own, and the keyboard through a probe program run
# on a pseudo-terminal, under an interactive bash, and on a pipe.
add_executable(console_probe ${CMAKE_CURRENT_LIST_DIR}/console_probe.cpp)
target_link_libraries(console_probe PRIVATE dedale_console)

add_executable(console_test
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_test.cpp)
target_link_libraries(console_test PRIVATE dedale_console dedale_test_support GTest::gtest_main util)
target_compile_definitions(console_test PRIVATE CONSOLE_PROBE_PATH="$<TARGET_FILE:console_probe>")
add_dependencies(console_test console_probe)
dedale_suite_tests(console_test)
