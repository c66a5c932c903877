# The three programs given bad options: one line on stderr, exit status 2, nothing started.
add_executable(bad_options_test ${CMAKE_CURRENT_LIST_DIR}/bad_options_test.cpp)
target_link_libraries(bad_options_test PRIVATE dedale_test_support GTest::gtest_main)
target_compile_definitions(bad_options_test PRIVATE
  DEDALE_GAME="$<TARGET_FILE:dedale>" DEDALE_CHECK="$<TARGET_FILE:dedale-check>"
  DEDALE_GEN="$<TARGET_FILE:dedale-gen>" DEDALE_VERSION="${PROJECT_VERSION}")
add_dependencies(bad_options_test dedale dedale-check dedale-gen)
gtest_discover_tests(bad_options_test)
