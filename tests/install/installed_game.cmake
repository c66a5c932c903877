# The game as a user gets it: installed with `cmake --install` into a prefix of the test's own
# and started in a pseudo-terminal from an empty folder; the options that choose the levels
# and what is printed; the manual pages found by man.
add_executable(installed_game_test ${CMAKE_CURRENT_LIST_DIR}/installed_game_test.cpp)
target_link_libraries(installed_game_test PRIVATE dedale_game_runner GTest::gtest_main)
target_compile_definitions(installed_game_test PRIVATE
  CMAKE_COMMAND_PATH="${CMAKE_COMMAND}"
  BUILD_DIR="${CMAKE_BINARY_DIR}" DEDALE_GAME="$<TARGET_FILE:dedale>"
  GAMES_DIR="${DEDALE_INSTALL_GAMESDIR}" PACK_DIR="${DEDALE_INSTALL_PACKDIR}"
  MAN_INSTALL_DIR="${CMAKE_INSTALL_MANDIR}"
  DEDALE_VERSION="${PROJECT_VERSION}")
add_dependencies(installed_game_test dedale dedale-check dedale-gen level_pack install_files)
# Every install and the packages' write the build folder's install_manifest.txt: one test at
# a time.
gtest_discover_tests(installed_game_test PROPERTIES TIMEOUT 120 RESOURCE_LOCK build_install)
