# `cmake --install`: the three programs, the generated level pack, the manual pages, the
# README files and the licence. `cpack -G DEB` in the build folder packs the same files (but the
# licence, which the copyright file holds) as two Debian packages: `dedale` (the programs, the
# manual pages) and `dedale-data` (the level pack, for every architecture), each with its
# copyright file, changelog and lintian overrides.
# Installing and packing take what the last build made and build nothing themselves: cpack
# run by a test must not rebuild the tree, the pack included, while other tests read it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(programs dedale dedale-check dedale-gen)
install(TARGETS ${programs} RUNTIME DESTINATION ${DEDALE_INSTALL_GAMESDIR} COMPONENT game)
install(DIRECTORY ${CMAKE_BINARY_DIR}/pack/Niveau DESTINATION ${DEDALE_INSTALL_PACKDIR}
  COMPONENT data)

# The compiler's name and version in each program's .comment section tell a player nothing;
# they go, as Debian's own packages drop them. This runs after the strip of a package's build.
install(CODE "
  set(games_dir \"${DEDALE_INSTALL_GAMESDIR}\")
  if(NOT IS_ABSOLUTE \"\${games_dir}\")
    set(games_dir \"\${CMAKE_INSTALL_PREFIX}/\${games_dir}\")
  endif()
  foreach(program ${programs})
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${games_dir}/\${program}\" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"objcopy could not drop the .comment section of \${program}\")
    endif()
  endforeach()
  " COMPONENT game)

# The manual pages get the project's version, and are installed compressed, as Debian wants
# them: the English ones in man6 and man1, the French ones under fr/.
set(man_pages man6/dedale.6 man1/dedale-check.1 man1/dedale-gen.1
  fr/man6/dedale.6 fr/man1/dedale-check.1 fr/man1/dedale-gen.1)
set(compressed_pages)
foreach(page ${man_pages})
  set(source ${CMAKE_BINARY_DIR}/man/${page})
  set(compressed ${source}.gz)
  get_filename_component(section_dir ${page} DIRECTORY)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.in ${source} @ONLY)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9 -n -c ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}")
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/${section_dir} COMPONENT game)
  list(APPEND compressed_pages ${compressed})
endforeach()

# The changelog in Debian's form, compressed the same way.
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(install_files ALL DEPENDS ${compressed_pages} ${changelog})

# Each package has its own copyright file and changelog, as Debian asks. The licence is in the
# copyright file too: only an install of everything gets it on its own (CPACK_COMPONENTS_ALL
# leaves out its component). Lintian's overrides go into the packages only.
install(FILES README.md packaging/copyright ${changelog}
  DESTINATION ${DEDALE_INSTALL_DOCDIR} COMPONENT game)
install(FILES LICENSE DESTINATION ${DEDALE_INSTALL_DOCDIR} COMPONENT licence)
install(FILES levels/README.md packaging/copyright ${changelog}
  DESTINATION ${DEDALE_INSTALL_DATADOCDIR} COMPONENT data)
install(FILES packaging/lintian/dedale DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  COMPONENT game EXCLUDE_FROM_ALL)
install(FILES packaging/lintian/dedale-data
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT data EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME dedale)
set(CPACK_PACKAGE_VENDOR "Dédale")
set(CPACK_PACKAGE_CONTACT "Dédale developers <dedale@example.org>")
# Each package's description opens with its own synopsis: CPack would put a common
# CPACK_PACKAGE_DESCRIPTION_SUMMARY in front of both.
set(about_the_game
  "Dédale is a maze game played by ear, for one or two players, made for blind and\n\
visually impaired people. Walls, footsteps, bumps and a beacon at the goal are\n\
short sounds placed by stereo pan and pitch; find the way through each maze\n\
before the timer runs out. The console prints short status lines in French or\n\
English, so that a screen reader can follow the game too.\n\
.\n")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data)  # not the licence's
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # <package>_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME dedale)
set(CPACK_DEBIAN_GAME_DESCRIPTION "audio maze game for the text console\n${about_the_game}\
This package holds the game and the level authors' checker and maze generator.")
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "dedale-data (= ${PROJECT_VERSION})")
# OpenAL Soft checks its drivers once, at the game's start: a sound server that starts later, or
# comes back after a crash, is reached through ALSA's default device, which its ALSA
# configuration sends to the server. PipeWire's comes in pipewire-alsa; PulseAudio's in
# pulseaudio itself, with the plugin in libasound2-plugins that pulseaudio depends on.
# speech-dispatcher brings the library that --parole loads, and the server it speaks through.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "pipewire-alsa | pulseaudio, speech-dispatcher")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME dedale-data)
set(CPACK_DEBIAN_DATA_DESCRIPTION "audio maze game for the text console - default levels\n\
${about_the_game}\
This package holds the game's default levels, with their generated sounds and\n\
speech.")
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
include(CPack)
