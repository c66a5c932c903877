# The game's figures: key-to-sound and key-to-line latency and processor use of a running level.
foreach(name game_key_latency game_cpu tell_key_latency)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE dedale_game_runner)
endforeach()
target_link_libraries(game_cpu PRIVATE dedale_audio)
target_link_libraries(game_key_latency PRIVATE dedale_speech_server)
