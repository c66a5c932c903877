# `cmake --install`: the three programs, the generated level pack, the manual pages, the
# README files and the licence. `cpack -G DEB` in the build folder packs the same files as a
# Debian package, with its copyright file and changelog.
# Installing and packing take what the last build made and build nothing themselves: cpack
# run by a test must not rebuild the tree, the pack included, while other tests read it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(TARGETS dedale dedale-check dedale-gen RUNTIME DESTINATION ${DEDALE_INSTALL_GAMESDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/pack/Niveau DESTINATION ${DEDALE_INSTALL_PACKDIR})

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
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/${section_dir})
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

install(FILES README.md LICENSE packaging/copyright ${changelog}
  DESTINATION ${DEDALE_INSTALL_DOCDIR})
install(FILES levels/README.md DESTINATION ${DEDALE_INSTALL_DOCDIR}/levels)

set(CPACK_PACKAGE_NAME dedale)
set(CPACK_PACKAGE_VENDOR "Dédale")
set(CPACK_PACKAGE_CONTACT "Dédale developers <dedale@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio maze game for the text console")
set(CPACK_PACKAGE_DESCRIPTION
  "Dédale is a maze game played by ear, for one or two players, made for blind and\n\
visually impaired people. Walls, footsteps, bumps and a beacon at the goal are\n\
short sounds placed by stereo pan and pitch; find the way through each maze\n\
before the timer runs out. The console prints short status lines in French or\n\
English, so that a screen reader can follow the game too.\n\
.\n\
The package holds the game, its default levels with their generated sounds and\n\
speech, and the level authors' checker and maze generator.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # dedale_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# OpenAL Soft checks its drivers once, at the game's start: a sound server that starts later, or
# comes back after a crash, is reached through ALSA's PulseAudio plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2-plugins | pipewire-alsa, speech-dispatcher")
include(CPack)
