# The game's source files, relative to the top of the tree. The game's own
# build and the fuzz build both take their lists from here.
get_filename_component(GAME_TOP ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The pure platform code that every back end shares.
set(GAME_PLATFORM_SOURCES
  ${GAME_TOP}/src/platform/console.cpp
  ${GAME_TOP}/src/platform/cursor.cpp
  ${GAME_TOP}/src/platform/grid.cpp
  ${GAME_TOP}/src/platform/key_decoder.cpp
  ${GAME_TOP}/src/platform/pacing.cpp
  ${GAME_TOP}/src/platform/widths.cpp
)

# The file operations of the system built for.
if(WIN32)
  set(GAME_SYSTEM_SOURCES ${GAME_TOP}/src/platform/windows/files.cpp)
else()
  set(GAME_SYSTEM_SOURCES ${GAME_TOP}/src/platform/posix/files.cpp)
endif()

# The readers of the outside world and what they need, free of Japanese
# literals so that clang can build them for fuzzing.
set(GAME_READER_SOURCES
  ${GAME_SYSTEM_SOURCES}
  ${GAME_TOP}/src/data/data_file.cpp
  ${GAME_TOP}/src/data/status.cpp
  ${GAME_TOP}/src/field/map.cpp
  ${GAME_TOP}/src/screen/writer.cpp
)

set(GAME_CORE_SOURCES
  ${GAME_PLATFORM_SOURCES}
  ${GAME_READER_SOURCES}
  ${GAME_TOP}/src/screen/animation.cpp
  ${GAME_TOP}/src/screen/command_menu.cpp
  ${GAME_TOP}/src/screen/enemy_view.cpp
  ${GAME_TOP}/src/screen/message_log.cpp
  ${GAME_TOP}/src/screen/wipes.cpp
  ${GAME_TOP}/src/rules/random.cpp
  ${GAME_TOP}/src/rules/formulas.cpp
  ${GAME_TOP}/src/rules/boosts.cpp
  ${GAME_TOP}/src/field/movement.cpp
  ${GAME_TOP}/src/field/pursuit.cpp
  ${GAME_TOP}/src/field/round.cpp
  ${GAME_TOP}/src/field/start.cpp
  ${GAME_TOP}/src/flow/adventure.cpp
  ${GAME_TOP}/src/flow/arguments.cpp
  ${GAME_TOP}/src/flow/battle.cpp
  ${GAME_TOP}/src/flow/battle_choice.cpp
  ${GAME_TOP}/src/flow/field.cpp
  ${GAME_TOP}/src/flow/size_request.cpp
  ${GAME_TOP}/src/flow/startup.cpp
)

# The terminal encoder and the line editor: pure, but they convert with
# iconv, which POSIX systems have.
set(GAME_ENCODER_SOURCES
  ${GAME_TOP}/src/platform/append_buffer.cpp
  ${GAME_TOP}/src/platform/conversion.cpp
  ${GAME_TOP}/src/platform/encoder.cpp
  ${GAME_TOP}/src/platform/kept_picture.cpp
  ${GAME_TOP}/src/platform/line_editor.cpp
)
# The POSIX terminal back end, by room.
set(GAME_POSIX_CONSOLE_SOURCES
  ${GAME_TOP}/src/platform/posix/signals.cpp
  ${GAME_TOP}/src/platform/posix/frame_writer.cpp
  ${GAME_TOP}/src/platform/posix/modes.cpp
  ${GAME_TOP}/src/platform/posix/pacing.cpp
  ${GAME_TOP}/src/platform/posix/keys.cpp
  ${GAME_TOP}/src/platform/posix/terminal.cpp
)
# The Windows console back end: the console itself, and its conversion, key
# reader and pacing, which the tests also take apart from the console.
set(GAME_WINDOWS_CONSOLE_SOURCES
  ${GAME_TOP}/src/platform/windows/console.cpp
  ${GAME_TOP}/src/platform/windows/console_text.cpp
  ${GAME_TOP}/src/platform/windows/key_reader.cpp
  ${GAME_TOP}/src/platform/windows/pacing.cpp
)
set(GAME_MEMORY_CONSOLE_SOURCES ${GAME_TOP}/src/platform/memory/memory_console.cpp)
