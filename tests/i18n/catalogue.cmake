# The catalogue reader over the built catalogue and damaged copies of it, the values a format
# takes, and English chosen with no locale set.
add_executable(catalogue_test ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp)
target_link_libraries(catalogue_test PRIVATE dedale_i18n dedale_test_support GTest::gtest_main)
target_compile_definitions(catalogue_test PRIVATE DEDALE_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(catalogue_test catalogues)
dedale_suite_tests(catalogue_test)
