# The installed program, scanned for the variables only the game's test build reads.
add_executable(shipped_program_test ${CMAKE_CURRENT_LIST_DIR}/shipped_program_test.cpp)
target_link_libraries(shipped_program_test PRIVATE dedale_test_support GTest::gtest_main)
target_compile_definitions(shipped_program_test PRIVATE DEDALE_GAME="$<TARGET_FILE:dedale>"
  DEDALE_TEST_GAME="$<TARGET_FILE:dedale-test>")
add_dependencies(shipped_program_test dedale dedale-test)
gtest_discover_tests(shipped_program_test)
