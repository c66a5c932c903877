# A library's headers are included as "folder/name.h" by the library itself and by what links
# it, and by nothing else. Each source folder has an include root of its own in the build tree
# holding one link, named like the folder, to that folder: a target sees the roots of the
# libraries it links and no other, so that a header outside its dependencies is not found.
function(dedale_headers target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
