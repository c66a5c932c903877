# The level checker and the maze generator: their libraries, and their programs run as a
# level author would.
add_executable(level_check_test ${CMAKE_CURRENT_LIST_DIR}/level_check_test.cpp)
target_link_libraries(level_check_test PRIVATE dedale_level_check dedale_audio dedale_test_support
  GTest::gtest_main)
target_compile_definitions(level_check_test PRIVATE
  DEDALE_CHECK="$<TARGET_FILE:dedale-check>" DEDALE_PACK="${CMAKE_BINARY_DIR}/pack")
add_dependencies(level_check_test dedale-check)
gtest_discover_tests(level_check_test)

add_executable(maze_gen_test ${CMAKE_CURRENT_LIST_DIR}/maze_gen_test.cpp)
target_link_libraries(maze_gen_test PRIVATE dedale_pack_core dedale_level_check
  dedale_test_support GTest::gtest_main)
target_compile_definitions(maze_gen_test PRIVATE DEDALE_GEN="$<TARGET_FILE:dedale-gen>")
add_dependencies(maze_gen_test dedale-gen)
gtest_discover_tests(maze_gen_test)
