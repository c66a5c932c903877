# scripts/install-deps without touching the machine's packages: its lists, its choice of a
# sound server for the tests, and apt's simulation of what it would install.
add_executable(setup_scripts_test ${CMAKE_CURRENT_LIST_DIR}/setup_scripts_test.cpp)
target_link_libraries(setup_scripts_test PRIVATE dedale_test_support GTest::gtest_main)
target_compile_definitions(setup_scripts_test PRIVATE
  INSTALL_DEPS="${CMAKE_SOURCE_DIR}/scripts/install-deps")
gtest_discover_tests(setup_scripts_test PROPERTIES TIMEOUT 120 COST 8)
