# Writes the Debian changelog of the package (a gzip file) from the part of
# CHANGELOG.md for this version: run by the install of component debian,
# with GAME_VERSION, GAME_CHANGELOG, GAME_MAINTAINER and GAME_CHANGELOG_OUT
# set. CHANGELOG.md gives each version a "## <version>" heading and its
# changes as "- " items, their lines wrapped with two spaces; they become
# "  * " items, wrapped with four.
# Its lines as a list, a semicolon kept as a byte CMake's lists leave alone.
string(ASCII 31 unit)  # the unit separator, which no changelog holds
file(READ ${GAME_CHANGELOG} text)
string(REPLACE ";" "${unit}" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(entry "")
set(inside 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^## ")
    if(line MATCHES "^## ${GAME_VERSION}( |$)")
      set(inside 1)
    else()
      set(inside 0)
    endif()
  elseif(inside AND line MATCHES "^- ")
    string(REGEX REPLACE "^- " "  * " line "${line}")
    string(APPEND entry "${line}\n")
  elseif(inside AND line MATCHES "^  [^ ]")
    string(APPEND entry "  ${line}\n")
  endif()
endforeach()
string(REPLACE "${unit}" ";" entry "${entry}")
if(entry STREQUAL "")
  message(FATAL_ERROR "CHANGELOG.md has no changes under \"## ${GAME_VERSION}\"")
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "the Debian changelog is dated at SOURCE_DATE_EPOCH, which is not set")
endif()
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
# Its folder is there: the copyright file went into it first.
string(REGEX REPLACE "\\.gz$" "" plain ${GAME_CHANGELOG_OUT})
file(WRITE ${plain} "chess-battle (${GAME_VERSION}) unstable; urgency=medium\n\n${entry}\n"
                    " -- ${GAME_MAINTAINER}  ${date}\n")
execute_process(COMMAND gzip -9 -n -f ${plain} RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "gzip ${plain} failed")
endif()
file(CHMOD ${GAME_CHANGELOG_OUT} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
