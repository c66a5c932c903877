# The real game on a real sound server of the test's own, PulseAudio or PipeWire: the server's
# loss and return and a move to other speakers, heard on its monitors; and a level author's
# hour-long timer. The helpers also serve the desktop benchmarks.
add_library(dedale_pulse_game STATIC ${CMAKE_CURRENT_LIST_DIR}/pulse_game.cpp)
target_link_libraries(dedale_pulse_game PUBLIC dedale_game_runner dedale_pulse_server
  PRIVATE dedale_sound)

foreach(name pulse_scenario_test pulse_server_loss_test desktop_long_timer_test)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE dedale_pulse_game GTest::gtest_main)
  # Named without the parameter's printed value, which follows a space: ctest keeps no time
  # for a name with a space, and would start these, the longest, last. COST starts them first
  # on a tree that has not run its tests yet.
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES TIMEOUT 60 COST 10)
endforeach()
target_link_libraries(pulse_server_loss_test PRIVATE dedale_sound)
# The game played by an ordinary user, through setpriv.
target_compile_definitions(pulse_scenario_test PRIVATE DEDALE_BINARY="$<TARGET_FILE:dedale>")
target_link_libraries(pulse_scenario_test PRIVATE dedale_system_bus)
