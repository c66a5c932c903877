# A library's headers are included as "folder/name.h" by the library itself and by what links
# it, and by nothing else. Each source folder has an include root of its own in the build tree
# holding one link, named like the folder, to that folder: a target sees the roots of the
# libraries it links and no other, so that a header outside its dependencies is not found.
#
# A folder of src/ may hold rooms of its own, sub-folders that are libraries of their own
# ("audio/mix/output.h"): each room has a root of its own too, and the folder's root then holds
# a link to each of its own headers rather than to the folder, so that a room's headers are
# seen only by what links that room. `dedale_headers(target ONLY a.h b.h)` gives the target a
# root with only those headers of its folder: what every room of a folder shares.
function(dedale_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ONLY")
  set(sources ${CMAKE_SOURCE_DIR}/src)
  cmake_path(IS_PREFIX sources ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE inSources)
  if(inSources)
    file(RELATIVE_PATH path ${sources} ${CMAKE_CURRENT_SOURCE_DIR})  # "audio", "audio/mix"
  else()
    get_filename_component(path ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  string(REPLACE "/" "-" name ${path})
  if(arg_ONLY)
    set(name ${name}-${target})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  set(link ${root}/${path})
  file(GLOB rooms ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  if(arg_ONLY OR rooms)
    set(headers ${arg_ONLY})
    if(NOT arg_ONLY)
      file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    # A build tree made when the folder had no rooms holds a link to the whole folder there.
    if(IS_SYMLINK ${link})
      file(REMOVE ${link})
    endif()
    file(MAKE_DIRECTORY ${link})
    foreach(header ${headers})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${link}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${link} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
