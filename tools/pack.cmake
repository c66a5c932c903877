# The generator of the default level pack.
pkg_check_modules(ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)

# The sound designs and the level reading, shared by the generator and its tests.
add_library(dedale_pack
  ${CMAKE_CURRENT_LIST_DIR}/speech.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_levels.cpp)
dedale_headers(dedale_pack)
target_link_libraries(dedale_pack PUBLIC dedale_pack_core
  PRIVATE dedale_board dedale_levels dedale_cues dedale_sound PkgConfig::ESPEAK)

add_executable(make_sound_pack ${CMAKE_CURRENT_LIST_DIR}/make_sound_pack.cpp)
target_link_libraries(make_sound_pack PRIVATE dedale_pack dedale_audio dedale_sound dedale_levels)
