# Where `cmake --install` puts things, as Debian lays out a game: the programs in
# PREFIX/games, the level pack in PREFIX/share/games/dedale. The game finds its pack from its
# own folder through DEDALE_PACK_FROM_PROGRAMS, a relative path, so that a prefix can move.
include(GNUInstallDirs)

set(DEDALE_INSTALL_GAMESDIR games CACHE STRING "Folder of the programs, under the prefix")
set(DEDALE_INSTALL_PACKDIR ${CMAKE_INSTALL_DATADIR}/games/dedale
  CACHE STRING "Folder that holds the installed Niveau/, under the prefix")
set(DEDALE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/dedale
  CACHE STRING "Folder of the README files and the licence, under the prefix")

# Both under one made-up prefix: only the path between them matters.
file(RELATIVE_PATH DEDALE_PACK_FROM_PROGRAMS /prefix/${DEDALE_INSTALL_GAMESDIR}
  /prefix/${DEDALE_INSTALL_PACKDIR})
