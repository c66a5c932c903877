# The compiler's warnings, -Werror where the developers and CI ask for it, and Debian's hardening
# flags: fortified functions, stack protector, read-only relocations bound at start, PIE.
option(DEDALE_WERROR "Turn every compiler warning into an error (scripts/build sets it)" OFF)
option(DEDALE_HARDENING "Build with Debian's hardening flags, from dpkg-buildflags" ON)

add_compile_options(-Wall -Wextra)
if(DEDALE_WERROR)
  add_compile_options(-Werror)
endif()

if(DEDALE_HARDENING)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  # A distribution's build may choose its own options; else every hardening feature, and no
  # path mapping, which would name the folder cmake happens to run from.
  if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
  else()
    set(maint_options "hardening=+all reproducible=-fixfilepath,-fixdebugpath")
  endif()
  set(hardening_compile)
  set(hardening_link)
  if(DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
                ${DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      # The build type chooses the optimisation and the debugging information.
      list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9s]?)$")
      if(kind STREQUAL LDFLAGS)
        list(APPEND hardening_link ${flags})
      else()
        list(APPEND hardening_compile ${flags})
      endif()
    endforeach()
  else()
    # Off Debian, the same features by hand.
    message(STATUS "dpkg-buildflags not found: the hardening flags are the build's own")
    set(hardening_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
      -Werror=format-security)
    set(hardening_link -Wl,-z,relro -Wl,-z,now)
  endif()
  add_compile_options(${hardening_compile})
  add_link_options(${hardening_link})
endif()
