# The game's test build: the same game with the settings only tests need. Beside the installed
# program, so that it looks for an installed pack in the same place.
add_executable(dedale-test ${CMAKE_CURRENT_LIST_DIR}/test_game_main.cpp)
target_link_libraries(dedale-test PRIVATE dedale_game dedale_test_support)
set_target_properties(dedale-test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The real game binary driven through a pseudo-terminal; also used by the game's benchmarks.
add_library(dedale_game_runner STATIC ${CMAKE_CURRENT_LIST_DIR}/game_runner.cpp)
target_link_libraries(dedale_game_runner PUBLIC dedale_audio dedale_board dedale_test_support util)
target_compile_definitions(dedale_game_runner PRIVATE DEDALE_BINARY="$<TARGET_FILE:dedale>"
  DEDALE_TEST_BINARY="$<TARGET_FILE:dedale-test>")
add_dependencies(dedale_game_runner dedale dedale-test)

add_executable(game_scenario_test ${CMAKE_CURRENT_LIST_DIR}/game_scenario_test.cpp)
target_link_libraries(game_scenario_test PRIVATE dedale_game_runner GTest::gtest_main)
gtest_discover_tests(game_scenario_test PROPERTIES TIMEOUT 60)
