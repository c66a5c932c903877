# The authors' tools when their output or their folder fails them.
add_executable(tool_failures_test ${CMAKE_CURRENT_LIST_DIR}/tool_failures_test.cpp)
target_link_libraries(tool_failures_test PRIVATE dedale_test_support GTest::gtest_main)
target_compile_definitions(tool_failures_test PRIVATE DEDALE_CHECK="$<TARGET_FILE:dedale-check>"
  DEDALE_GEN="$<TARGET_FILE:dedale-gen>")
add_dependencies(tool_failures_test dedale-check dedale-gen)
gtest_discover_tests(tool_failures_test)
