# Packs the install tree that CPack's External generator staged into the
# release archive, so that the same files give the same bytes wherever and
# whenever they are packed:
#   - the entries in the byte order of their names, each folder before what
#     it holds, all under one folder named after the archive;
#   - every time SOURCE_DATE_EPOCH (scripts/release sets it to the commit's);
#   - owner and group 0, without names;
#   - mode 0755 for folders and the programs (CPACK_GAME_PROGRAMS), 0644 for
#     the rest.
# bsdtar writes the archive from an mtree list of exactly these entries
# (each with a slash in its name, a folder's at its end, so that every name
# is a whole path), and nothing of the staged files but their bytes reaches
# it; gzip -n leaves the name and time out of the gzip header. Zip times are
# taken in UTC, and the names go in UTF-8, flagged so.
cmake_minimum_required(VERSION 3.19)

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "pack: SOURCE_DATE_EPOCH must hold the release's time in seconds "
                      "(bash scripts/release sets it)")
endif()
set(time $ENV{SOURCE_DATE_EPOCH})
set(tree ${CPACK_TEMPORARY_DIRECTORY})
set(top ${CPACK_PACKAGE_FILE_NAME})
set(archive ${CPACK_TOPLEVEL_DIRECTORY}/${top}.${CPACK_GAME_FORMAT})
find_program(BSDTAR bsdtar REQUIRED)

# A name as mtree writes it: every byte but letters, digits and . _ - / as
# a backslash and three octal digits.
function(mtree_name text out)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" length)
  set(name "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 2 pair)
    math(EXPR byte "0x${pair}")
    string(ASCII ${byte} char)
    if(byte LESS 128 AND char MATCHES "^[A-Za-z0-9._/-]$")
      string(APPEND name "${char}")
    else()
      math(EXPR high "${byte} / 64")
      math(EXPR middle "(${byte} / 8) % 8")
      math(EXPR low "${byte} % 8")
      string(APPEND name "\\${high}${middle}${low}")
    endif()
    math(EXPR at "${at} + 2")
  endwhile()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
list(SORT entries)  # byte order; a folder's name sorts before what it holds
set(owner "uid=0 gid=0 time=${time}")
set(mtree "#mtree\n${top}/ type=dir mode=0755 ${owner}\n")
foreach(entry IN LISTS entries)
  mtree_name("${top}/${entry}" name)
  if(IS_SYMLINK ${tree}/${entry})
    message(FATAL_ERROR "pack: ${entry} is a link; the release holds only files and folders")
  elseif(IS_DIRECTORY ${tree}/${entry})
    string(APPEND mtree "${name}/ type=dir mode=0755 ${owner}\n")
  else()
    get_filename_component(base ${entry} NAME)
    set(mode 0644)
    if(base IN_LIST CPACK_GAME_PROGRAMS)
      set(mode 0755)
    endif()
    mtree_name("${tree}/${entry}" contents)
    string(APPEND mtree "${name} type=file mode=${mode} ${owner} contents=${contents}\n")
  endif()
endforeach()
set(list_file ${CPACK_TOPLEVEL_DIRECTORY}/${top}.mtree)
file(WRITE ${list_file} "${mtree}")

set(env ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 TZ=UTC)
if(CPACK_GAME_FORMAT STREQUAL "zip")
  execute_process(COMMAND ${env} ${BSDTAR} -c -f ${archive} --format zip @${list_file}
                  RESULT_VARIABLE packed)
elseif(CPACK_GAME_FORMAT STREQUAL "tar.gz")
  execute_process(COMMAND ${env} ${BSDTAR} -c -f - --format ustar @${list_file}
                  COMMAND gzip -9 -n
                  OUTPUT_FILE ${archive}
                  RESULTS_VARIABLE packed)
  string(REPLACE ";" "" packed "${packed}")
  if(packed STREQUAL "00")
    set(packed 0)
  endif()
else()
  message(FATAL_ERROR "pack: no archive format ${CPACK_GAME_FORMAT}")
endif()
if(NOT packed STREQUAL "0")
  message(FATAL_ERROR "pack: making ${archive} failed (${packed})")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${archive})
