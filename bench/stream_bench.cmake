# `stream_cost [runs]`: the processor time of a streamed voice next to a decoded one.
add_executable(stream_cost ${CMAKE_CURRENT_LIST_DIR}/stream_cost.cpp)
target_link_libraries(stream_cost PRIVATE dedale_audio)
