# How long the level pack takes to make: `pack_generation [runs]` prints medians.
add_executable(pack_generation ${CMAKE_CURRENT_LIST_DIR}/pack_generation.cpp)
target_compile_definitions(pack_generation PRIVATE
  DEDALE_LEVELS_DIR="${CMAKE_SOURCE_DIR}/levels"
  DEDALE_PACK_TOOL="$<TARGET_FILE:make_sound_pack>")
add_dependencies(pack_generation make_sound_pack)
target_link_libraries(pack_generation PRIVATE dedale_test_support)
