# The sound list reader (pure) and the sound bank on a loopback audio system.
add_executable(bank_list_test ${CMAKE_CURRENT_LIST_DIR}/bank_list_test.cpp)
target_link_libraries(bank_list_test PRIVATE dedale_sound_list GTest::gtest_main)
dedale_suite_tests(bank_list_test)

add_executable(bank_load_test ${CMAKE_CURRENT_LIST_DIR}/bank_load_test.cpp)
target_link_libraries(bank_load_test PRIVATE dedale_sound dedale_test_support GTest::gtest_main)
dedale_suite_tests(bank_load_test)
