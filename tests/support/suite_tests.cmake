# One test a GoogleTest suite: `dedale_suite_tests(target)` adds, once the program is built, a
# test "Suite.*" for each suite it holds, which runs that suite's cases in one process. For
# programs of many quick cases, where starting a process a case would cost more than the cases;
# a failure names its case in the output. Run with -P, this file writes the list of tests.

if(CMAKE_SCRIPT_MODE_FILE)
  # -DPROGRAM, -DOUT, -DWORKING_DIRECTORY, -DTIMEOUT (empty: ctest's own)
  execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed: ${listed}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  foreach(line IN LISTS lines)
    # A suite's line starts at the margin and ends with its dot, before any comment.
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND script
             "add_test([==[${suite}.*]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
             "set_tests_properties([==[${suite}.*]==] PROPERTIES"
             " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
      if(TIMEOUT)
        string(APPEND script "set_tests_properties([==[${suite}.*]==] PROPERTIES TIMEOUT ${TIMEOUT})\n")
      endif()
    endif()
  endforeach()
  file(WRITE "${OUT}" "${script}")
  return()
endif()

set(DEDALE_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# TIMEOUT: seconds for each suite (ctest's own, --timeout included, otherwise).
function(dedale_suite_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DOUT=${list_file}
            -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -DTIMEOUT=${arg_TIMEOUT}
            -P ${DEDALE_SUITE_TESTS_SCRIPT}
    BYPRODUCTS ${list_file}
    VERBATIM)
  # Before the first build there is no list yet: one test then says so and fails.
  file(WRITE "${include_file}"
       "if(EXISTS [==[${list_file}]==])\n"
       "  include([==[${list_file}]==])\n"
       "else()\n"
       "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
