# Endless play: from a won level to the next level line, generation and timer synthesis
# included: `endless_next_level [levels]`.
add_executable(endless_next_level ${CMAKE_CURRENT_LIST_DIR}/endless_next_level.cpp)
target_link_libraries(endless_next_level PRIVATE dedale_game_runner dedale_game)
