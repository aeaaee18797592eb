# The game's two installs, from one build:
#   the system's    cmake --install B (DESTDIR honoured): the programs in
#                   bin/ as chess-battle and chess-battle-field, the data files
#                   and the map in share/chess-battle/ (GAME_DATA_DIR, where
#                   the programs look last), the guide, the pictures and the
#                   LICENSE in share/doc/chess-battle/ (component system; not
#                   for Windows). The programs look in the data folder of the
#                   prefix the build was configured with (CMAKE_INSTALL_PREFIX),
#                   so install to that prefix.
#   the release     cmake --install B --component release --prefix DIR: the
#                   folder a player downloads, flat, with the programs under
#                   their short names battle and field (component release,
#                   the default install of a Windows build).
# cpack (in B) packs the release folder into its archive and, with -G DEB,
# the system install into a Debian package; bash scripts/release makes them
# into dist/.

set(GAME_RELEASE_DATA
  Hero_Status_Info.txt
  Pawn_Status_Info.txt Knight_Status_Info.txt Bishop_Status_Info.txt
  Rook_Status_Info.txt Queen_Status_Info.txt King_Status_Info.txt
  SwordCut.txt Flame.txt BigRevolveSword.txt HellFlame.txt AbsoluteObedience.txt
  field_map.txt
)
list(TRANSFORM GAME_RELEASE_DATA PREPEND ${PROJECT_SOURCE_DIR}/gamedata/)
set(GAME_PICTURES ${PROJECT_SOURCE_DIR}/docs/pictures/battle.svg
                  ${PROJECT_SOURCE_DIR}/docs/pictures/field.svg)
set(GAME_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  set(release_default "")
else()
  set(release_default EXCLUDE_FROM_ALL)
endif()

# The release folder: the programs open their data beside them, so all of
# them go to the top of the folder; the pictures to a folder of their own.
install(TARGETS battle field RUNTIME DESTINATION . COMPONENT release ${release_default})
install(FILES ${GAME_RELEASE_DATA} DESTINATION . COMPONENT release ${release_default})
install(FILES ${GAME_PICTURES} DESTINATION pictures COMPONENT release ${release_default})

# The guide, in UTF-8; its first line names the version, and so does every
# archive's name in it.
set(GAME_GUIDE ${PROJECT_SOURCE_DIR}/docs/あそびかた.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GAME_GUIDE})
file(STRINGS ${GAME_GUIDE} guide_title LIMIT_COUNT 1)
if(NOT guide_title MATCHES " ${PROJECT_VERSION} ")
  message(FATAL_ERROR "docs/あそびかた.txt: the first line must name version ${PROJECT_VERSION}")
endif()
file(READ ${GAME_GUIDE} guide)
string(REGEX MATCHALL "chess-battle-[0-9][0-9.]*[0-9]" guide_names "${guide}")
foreach(name IN LISTS guide_names)
  if(NOT name STREQUAL "chess-battle-${PROJECT_VERSION}")
    message(FATAL_ERROR "docs/あそびかた.txt names ${name}, not version ${PROJECT_VERSION}")
  endif()
endforeach()
if(WIN32)
  # For Windows editors: CR LF line ends, and a Shift_JIS copy for the old
  # ones that read a text without a byte order mark as Shift_JIS.
  set(guide_dir ${CMAKE_BINARY_DIR}/release)
  file(READ ${GAME_GUIDE} guide)
  string(REPLACE "\n" "\r\n" guide "${guide}")
  file(WRITE ${guide_dir}/あそびかた.txt "${guide}")
  find_program(GAME_ICONV iconv REQUIRED)
  execute_process(COMMAND ${GAME_ICONV} -f UTF-8 -t CP932
                  INPUT_FILE ${guide_dir}/あそびかた.txt
                  OUTPUT_FILE ${guide_dir}/あそびかた_ShiftJIS.txt
                  RESULT_VARIABLE converted)
  if(NOT converted EQUAL 0)
    message(FATAL_ERROR "docs/あそびかた.txt: a character that Shift_JIS lacks")
  endif()
  # The license, with CR LF line ends too.
  file(READ ${GAME_LICENSE} license)
  string(REPLACE "\n" "\r\n" license "${license}")
  file(WRITE ${guide_dir}/LICENSE "${license}")
  install(FILES ${guide_dir}/あそびかた.txt ${guide_dir}/あそびかた_ShiftJIS.txt
                ${guide_dir}/LICENSE DESTINATION . COMPONENT release)
else()
  install(FILES ${GAME_GUIDE} ${GAME_LICENSE} DESTINATION . COMPONENT release EXCLUDE_FROM_ALL)

  # The system install. The programs take names of their own: a system's
  # PATH holds many programs, and "battle" and "field" are words that any of
  # them might take; under the package's name they are ours, and they sort
  # and complete together.
  set(GAME_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/chess-battle)
  install(PROGRAMS $<TARGET_FILE:battle> DESTINATION ${CMAKE_INSTALL_BINDIR}
          RENAME ${GAME_BATTLE_COMMAND} COMPONENT system)
  install(PROGRAMS $<TARGET_FILE:field> DESTINATION ${CMAKE_INSTALL_BINDIR}
          RENAME ${GAME_FIELD_COMMAND} COMPONENT system)
  # Stripped when install(TARGETS) would strip (cmake --install --strip,
  # CPack), which a renamed program does not get; the compiler's notes go
  # too, as Debian's packages strip them.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program ${GAME_BATTLE_COMMAND} ${GAME_FIELD_COMMAND})
        set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        \"\${file}\" RESULT_VARIABLE stripped)
        if(NOT stripped EQUAL 0)
          message(FATAL_ERROR \"strip \${file} failed\")
        endif()
      endforeach()
    endif()" COMPONENT system)
  install(FILES ${GAME_RELEASE_DATA} DESTINATION ${CMAKE_INSTALL_DATADIR}/chess-battle
          COMPONENT system)
  install(FILES ${GAME_GUIDE} ${GAME_LICENSE} DESTINATION ${GAME_DOC_DIR} COMPONENT system)
  install(FILES ${GAME_PICTURES} DESTINATION ${GAME_DOC_DIR}/pictures COMPONENT system)
  # The manual pages, in section 6 (games), with the folders of this
  # install in them; packed without a name or time of their own.
  set(GAME_DOC_FULL_DIR ${CMAKE_INSTALL_PREFIX}/${GAME_DOC_DIR})
  find_program(GAME_GZIP gzip)
  foreach(page ${GAME_BATTLE_COMMAND} ${GAME_FIELD_COMMAND})
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.6.in ${CMAKE_BINARY_DIR}/man/${page}.6 @ONLY)
    set(page_file ${CMAKE_BINARY_DIR}/man/${page}.6)
    if(GAME_GZIP)
      execute_process(COMMAND ${GAME_GZIP} -9 -n -c ${page_file} OUTPUT_FILE ${page_file}.gz
                      RESULT_VARIABLE packed)
      if(packed EQUAL 0)
        set(page_file ${page_file}.gz)
      endif()
    endif()
    install(FILES ${page_file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT system)
  endforeach()
endif()

# Folders made by the install are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The release builds only the programs; the rest of the tree need not be
# built for the install (build battle and field first).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The archive: chess-battle-<version>-<system>, with that folder inside.
if(WIN32)
  set(GAME_RELEASE_SYSTEM win64)
  set(CPACK_GAME_FORMAT zip)
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" GAME_RELEASE_SYSTEM)
  set(CPACK_GAME_FORMAT tar.gz)
endif()
set(CPACK_PACKAGE_NAME chess-battle)
set(CPACK_PACKAGE_FILE_NAME chess-battle-${PROJECT_VERSION}-${GAME_RELEASE_SYSTEM})
set(CPACK_STRIP_FILES ON)
set(CPACK_GAME_PROGRAMS battle${CMAKE_EXECUTABLE_SUFFIX} field${CMAKE_EXECUTABLE_SUFFIX})
# CPack stages the install tree; cmake/pack.cmake packs it, the same tree
# into the same bytes (CPack's own archive generators take the owners from
# the files and the order from the folder listing).
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/pack.cmake)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# What each generator packs (cmake/cpack_generators.cmake): the release
# folder for the archive; the system install for the Debian package.
set(CPACK_GAME_BUILD ${CMAKE_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_generators.cmake)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The chess-battle maintainers <maintainers@users.noreply.c-seed-ba6c2218.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_GAME_PREFIX ${CMAKE_INSTALL_PREFIX})  # where the programs look for their data
set(CPACK_GAME_BINDIR ${CMAKE_INSTALL_BINDIR})
if(NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
endif()
include(CPack)
