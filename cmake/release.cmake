# The release: one folder per system, as a player downloads it, with the
# programs, the data files beside them, the guide and the pictures.
#   cmake --install B --prefix DIR   puts that folder's files into DIR;
#   cpack (in B)                     packs them into the release archive.
# bash scripts/release makes both archives into dist/.

set(GAME_RELEASE_DATA
  Hero_Status_Info.txt
  Pawn_Status_Info.txt Knight_Status_Info.txt Bishop_Status_Info.txt
  Rook_Status_Info.txt Queen_Status_Info.txt King_Status_Info.txt
  SwordCut.txt Flame.txt BigRevolveSword.txt HellFlame.txt AbsoluteObedience.txt
  field_map.txt
)
list(TRANSFORM GAME_RELEASE_DATA PREPEND ${PROJECT_SOURCE_DIR}/gamedata/)

# The folder's files: the programs open their data by bare name, so all of
# them go to the top of the folder; the pictures to a folder of their own.
install(TARGETS battle field RUNTIME DESTINATION .)
install(FILES ${GAME_RELEASE_DATA} DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/docs/pictures/battle.svg
              ${PROJECT_SOURCE_DIR}/docs/pictures/field.svg DESTINATION pictures)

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
  install(FILES ${guide_dir}/あそびかた.txt ${guide_dir}/あそびかた_ShiftJIS.txt DESTINATION .)
  # The license, with CR LF line ends too.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REPLACE "\n" "\r\n" license "${license}")
  file(WRITE ${guide_dir}/LICENSE "${license}")
  install(FILES ${guide_dir}/LICENSE DESTINATION .)
else()
  install(FILES ${GAME_GUIDE} ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
endif()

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
include(CPack)
