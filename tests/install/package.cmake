# The Debian packages as cpack makes them from the build: dedale and dedale-data, their contents
# and fields, the programs' hardening, and lintian's verdict.
add_executable(package_test ${CMAKE_CURRENT_LIST_DIR}/package_test.cpp)
target_link_libraries(package_test PRIVATE dedale_test_support GTest::gtest_main)
target_compile_definitions(package_test PRIVATE
  CPACK_COMMAND_PATH="${CMAKE_CPACK_COMMAND}" BUILD_DIR="${CMAKE_BINARY_DIR}"
  DEDALE_VERSION="${PROJECT_VERSION}")
add_dependencies(package_test dedale dedale-check dedale-gen level_pack install_files)
# cpack writes the build folder's install_manifest.txt, as every install does: one at a time.
gtest_discover_tests(package_test PROPERTIES TIMEOUT 120 RESOURCE_LOCK build_install)
