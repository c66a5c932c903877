# Hostile level trees and inputs: the real game and dedale-check under a watchdog, with their
# time and peak memory printed.
add_executable(hostile_tree_test ${CMAKE_CURRENT_LIST_DIR}/hostile_tree_test.cpp)
target_link_libraries(hostile_tree_test PRIVATE dedale_audio dedale_test_support GTest::gtest_main)
target_compile_definitions(hostile_tree_test PRIVATE DEDALE_BINARY="$<TARGET_FILE:dedale>"
  DEDALE_CHECK="$<TARGET_FILE:dedale-check>")
add_dependencies(hostile_tree_test dedale dedale-check)
gtest_discover_tests(hostile_tree_test PROPERTIES TIMEOUT 300)
