# The manual pages render with no warning and tell every option that --help tells; so does the
# changelog's latest entry.
add_executable(manual_pages_test ${CMAKE_CURRENT_LIST_DIR}/manual_pages_test.cpp)
target_link_libraries(manual_pages_test PRIVATE dedale_test_support GTest::gtest_main)
target_compile_definitions(manual_pages_test PRIVATE MAN_DIR="${CMAKE_BINARY_DIR}/man"
  DEDALE_VERSION="${PROJECT_VERSION}" CHANGELOG="${CMAKE_SOURCE_DIR}/packaging/changelog"
  DEDALE_GAME="$<TARGET_FILE:dedale>" DEDALE_CHECK="$<TARGET_FILE:dedale-check>"
  DEDALE_GEN="$<TARGET_FILE:dedale-gen>")
add_dependencies(manual_pages_test dedale dedale-check dedale-gen)
gtest_discover_tests(manual_pages_test)
