# Figures of the audio layer, printed by executables (not tests): output latency of the game's
# configuration, and the cost of mixing 32 voices.
add_executable(audio_latency ${CMAKE_CURRENT_LIST_DIR}/audio_latency.cpp)
target_link_libraries(audio_latency PRIVATE dedale_audio)
add_executable(audio_mix ${CMAKE_CURRENT_LIST_DIR}/audio_mix.cpp)
target_link_libraries(audio_mix PRIVATE dedale_audio)
# The peak of the default pack's mix with both players next to walls: `audio_peak [seconds]`.
add_executable(audio_peak ${CMAKE_CURRENT_LIST_DIR}/audio_peak.cpp)
target_link_libraries(audio_peak PRIVATE dedale_game_runner)
target_compile_definitions(audio_peak PRIVATE DEDALE_PACK="${CMAKE_BINARY_DIR}/pack")
add_dependencies(audio_peak level_pack)
# `desktop_cpu_render [frames]`: the render of an idle level's heard mix alone, in a server's
# slices, the part of desktop_cpu's figures that is the layer's own.
add_executable(desktop_cpu_render ${CMAKE_CURRENT_LIST_DIR}/desktop_cpu_render.cpp)
target_link_libraries(desktop_cpu_render PRIVATE dedale_audio)
