# The Debian packages as cpack makes them from the build: dedale and dedale-data, their contents
# and fields, the programs' hardening, and lintian's verdict.
# cpack makes both packages once, into a folder of the build emptied first, for all the tests that
# read them. It writes the build folder's install_manifest.txt, as every install does: one at a
# time.
set(DEDALE_TEST_PACKAGES ${CMAKE_BINARY_DIR}/test-packages)
add_test(NAME Package.MadeOnceForTheTestsThatReadThem
  COMMAND sh -c "rm -rf \"$1\" && exec \"$2\" -G DEB --config \"$3\" -B \"$1\"" sh
    ${DEDALE_TEST_PACKAGES} ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
set_tests_properties(Package.MadeOnceForTheTestsThatReadThem PROPERTIES TIMEOUT 120
  FIXTURES_SETUP debian_packages RESOURCE_LOCK build_install COST 10)
add_executable(package_test ${CMAKE_CURRENT_LIST_DIR}/package_test.cpp)
target_link_libraries(package_test PRIVATE dedale_test_support GTest::gtest_main)
target_compile_definitions(package_test PRIVATE
  PACKAGES_DIR="${DEDALE_TEST_PACKAGES}" DEDALE_VERSION="${PROJECT_VERSION}")
add_dependencies(package_test dedale dedale-check dedale-gen level_pack install_files)
gtest_discover_tests(package_test PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED debian_packages COST 8)
