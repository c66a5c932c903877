# Where `cmake --install` puts things, as Debian lays out a game: the programs in
# PREFIX/games, the level pack in PREFIX/share/games/dedale. The game finds its pack from its
# own folder through DEDALE_PACK_FROM_PROGRAMS, and its catalogues through
# DEDALE_LOCALE_FROM_PROGRAMS, relative paths, so that a prefix can move.
include(GNUInstallDirs)

set(DEDALE_INSTALL_GAMESDIR games CACHE STRING "Folder of the programs, under the prefix")
set(DEDALE_INSTALL_PACKDIR ${CMAKE_INSTALL_DATADIR}/games/dedale
  CACHE STRING "Folder that holds the installed Niveau/, under the prefix")
set(DEDALE_INSTALL_LOCALEDIR ${CMAKE_INSTALL_LOCALEDIR}
  CACHE STRING "Folder of the message catalogues (LANG/LC_MESSAGES/dedale.mo), under the prefix")
set(DEDALE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/dedale
  CACHE STRING "Folder of the README and the licence, under the prefix")
set(DEDALE_INSTALL_DATADOCDIR ${CMAKE_INSTALL_DATADIR}/doc/dedale-data
  CACHE STRING "Folder of the level pack's README, under the prefix")

# Folders given relative to the prefix keep the same path between them wherever the prefix
# goes; an absolute one is taken as it is.
cmake_path(ABSOLUTE_PATH DEDALE_INSTALL_GAMESDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
  OUTPUT_VARIABLE games_full)
cmake_path(ABSOLUTE_PATH DEDALE_INSTALL_PACKDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
  OUTPUT_VARIABLE pack_full)
file(RELATIVE_PATH DEDALE_PACK_FROM_PROGRAMS ${games_full} ${pack_full})
cmake_path(ABSOLUTE_PATH DEDALE_INSTALL_LOCALEDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
  OUTPUT_VARIABLE locale_full)
file(RELATIVE_PATH DEDALE_LOCALE_FROM_PROGRAMS ${games_full} ${locale_full})
