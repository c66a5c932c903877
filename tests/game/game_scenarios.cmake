# The real game binary driven through a pseudo-terminal; also used by the game's benchmarks.
add_library(dedale_game_runner STATIC ${CMAKE_CURRENT_LIST_DIR}/game_runner.cpp)
target_link_libraries(dedale_game_runner PUBLIC dedale_audio dedale_board dedale_test_support util)
target_compile_definitions(dedale_game_runner PRIVATE DEDALE_BINARY="$<TARGET_FILE:dedale>")
add_dependencies(dedale_game_runner dedale)

add_executable(game_scenario_test ${CMAKE_CURRENT_LIST_DIR}/game_scenario_test.cpp)
target_link_libraries(game_scenario_test PRIVATE dedale_game_runner GTest::gtest_main)
# For a run with a file as its input, outside the pseudo-terminal.
target_compile_definitions(game_scenario_test PRIVATE DEDALE_BINARY="$<TARGET_FILE:dedale>")
gtest_discover_tests(game_scenario_test PROPERTIES TIMEOUT 60)
