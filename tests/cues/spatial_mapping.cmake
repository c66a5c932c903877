# Pan, pitch, nudge and beacon volume from board positions.
add_executable(spatial_mapping_test ${CMAKE_CURRENT_LIST_DIR}/spatial_mapping_test.cpp)
target_link_libraries(spatial_mapping_test PRIVATE dedale_spatial GTest::gtest_main)
dedale_suite_tests(spatial_mapping_test)
