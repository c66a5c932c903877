# The game on a PulseAudio server of the benchmark's own: `desktop_load` (footsteps and
# underruns, idle and under load).
add_executable(desktop_load ${CMAKE_CURRENT_LIST_DIR}/desktop_load.cpp)
target_link_libraries(desktop_load PRIVATE dedale_pulse_game)
