# The choice of the language from the locale variables, as a table.
add_executable(language_test ${CMAKE_CURRENT_LIST_DIR}/language_test.cpp)
target_link_libraries(language_test PRIVATE dedale_i18n GTest::gtest_main)
dedale_suite_tests(language_test)
