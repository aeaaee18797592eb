# Read by cpack for each generator it runs: what that generator packs.
#   External (the release archive): the release folder, flat.
#   DEB: the system install at the prefix the build was configured with,
#        which must be /usr for a Debian package (the programs look for their
#        data in the prefix they were built for), the programs in /usr/games
#        as Debian's games are, and the Debian files.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_GAME_PREFIX STREQUAL "/usr" OR NOT CPACK_GAME_BINDIR STREQUAL "games")
    message(FATAL_ERROR "cpack -G DEB: configure the build with -DCMAKE_INSTALL_PREFIX=/usr "
                        "-DCMAKE_INSTALL_BINDIR=games (it has ${CPACK_GAME_PREFIX} and "
                        "${CPACK_GAME_BINDIR})")
  endif()
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CPACK_GAME_PREFIX})
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CPACK_GAME_BUILD};chess-battle;system;/;${CPACK_GAME_BUILD};chess-battle;debian;/")
else()
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_GAME_BUILD};chess-battle;release;/")
endif()
