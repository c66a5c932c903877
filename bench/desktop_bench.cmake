# The game on a PulseAudio server of the benchmark's own: `desktop_load` (footsteps and
# underruns, idle and under load).
add_executable(desktop_load ${CMAKE_CURRENT_LIST_DIR}/desktop_load.cpp)
target_link_libraries(desktop_load PRIVATE dedale_pulse_game dedale_system_bus)
# `desktop_return`: from the server's return to the game's cues heard on it.
add_executable(desktop_return ${CMAKE_CURRENT_LIST_DIR}/desktop_return.cpp)
target_link_libraries(desktop_return PRIVATE dedale_pulse_game)
# `desktop_memory`: start-up and memory with a 1-minute and a 1-hour timer.
add_executable(desktop_memory ${CMAKE_CURRENT_LIST_DIR}/desktop_memory.cpp)
target_link_libraries(desktop_memory PRIVATE dedale_game_runner)
# `desktop_cpu`: an idle level's processor time, thread by thread, beside a native client.
add_executable(desktop_cpu ${CMAKE_CURRENT_LIST_DIR}/desktop_cpu.cpp)
target_link_libraries(desktop_cpu PRIVATE dedale_pulse_game)
# `server_output_cost`: OpenAL Soft's own server driver against the loopback mixer written to
# the server by a libpulse stream.
add_executable(server_output_cost ${CMAKE_CURRENT_LIST_DIR}/server_output_cost.cpp)
target_link_libraries(server_output_cost PRIVATE dedale_pulse_server dedale_audio)
# The game that `desktop_load` starts as another user, through a wrapper of its own.
target_compile_definitions(desktop_load PRIVATE DEDALE_BINARY="$<TARGET_FILE:dedale>")
# `server_route`: the server stream's open, the route's look at the server included.
add_executable(server_route ${CMAKE_CURRENT_LIST_DIR}/server_route.cpp)
target_link_libraries(server_route PRIVATE dedale_pulse_server dedale_audio)
