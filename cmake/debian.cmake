# The Debian package: the system install (component system) with what a
# Debian package holds beside it (component debian): the copyright file and
# the changelog in share/doc/chess-battle/. cpack -G DEB makes it; CPack
# computes its dependencies with dpkg-shlibdeps. Included by release.cmake.

set(GAME_DEBIAN_DOC ${CMAKE_INSTALL_DATAROOTDIR}/doc/chess-battle)

# The copyright file: the license, under a line that says what it covers.
file(READ ${GAME_LICENSE} license)
file(WRITE ${CMAKE_BINARY_DIR}/debian/copyright
     "chess-battle: the programs, their data files, the guide and the pictures.\n\n${license}")
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright DESTINATION ${GAME_DEBIAN_DOC}
        COMPONENT debian EXCLUDE_FROM_ALL)
# The changelog, in Debian's form, from this version's part of CHANGELOG.md,
# dated at the release's time (SOURCE_DATE_EPOCH) and packed without a name
# or time of its own.
install(CODE "
  set(GAME_VERSION ${PROJECT_VERSION})
  set(GAME_CHANGELOG \"${PROJECT_SOURCE_DIR}/CHANGELOG.md\")
  set(GAME_MAINTAINER \"${CPACK_DEBIAN_PACKAGE_MAINTAINER}\")
  set(GAME_CHANGELOG_OUT \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${GAME_DEBIAN_DOC}/changelog.gz\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake\")"
  COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_DEBIAN_PACKAGE_NAME chess-battle)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # chess-battle_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Japanese turn-based battle against chess pieces for the text console
A hero fights enemies named after the chess pieces, Pawn to King, in turns,
on a text terminal; every text is Japanese (Shift_JIS, shown in the
terminal's encoding). chess-battle is the battle against the Pawn;
chess-battle-field is the small adventure of all six pieces on a map, each
pursuing the hero, each victory saved in the player's own data folder.")
