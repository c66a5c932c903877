# The three programs in French and in English, chosen by the locale or by --langue.
add_executable(languages_test ${CMAKE_CURRENT_LIST_DIR}/languages_test.cpp)
target_link_libraries(languages_test PRIVATE dedale_test_support GTest::gtest_main)
target_compile_definitions(languages_test PRIVATE
  DEDALE_GAME="$<TARGET_FILE:dedale>" DEDALE_CHECK="$<TARGET_FILE:dedale-check>"
  DEDALE_GEN="$<TARGET_FILE:dedale-gen>" DEDALE_TEST_GAME="$<TARGET_FILE:dedale-test>"
  DEDALE_PACK_DIR="${CMAKE_BINARY_DIR}/pack" GAMES_DIR="${DEDALE_INSTALL_GAMESDIR}"
  LOCALE_DIR="${DEDALE_INSTALL_LOCALEDIR}"
  BUILT_CATALOGUE="${CMAKE_BINARY_DIR}/locale/en/LC_MESSAGES/dedale.mo")
add_dependencies(languages_test dedale dedale-test dedale-check dedale-gen catalogues level_pack)
gtest_discover_tests(languages_test)
