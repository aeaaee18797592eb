// The console seam: one record of function pointers is the back end that the
// game talks to. Each program's main installs its back end (the terminal's,
// the Windows console's, or the in-memory console of the tests) before
// anything else; game code calls only the wrapper procedures below and never
// knows which back end runs.
#pragma once

#include <cstdint>

struct ConsoleBackend {
  void (*write_bytes)(const char* bytes,
                      int count);                // Shift_JIS bytes, shown at the cursor at once
  void (*place_cursor)(int column, int row);     // 0-based; never called with a negative value
  void (*begin_screen)();                        // empty the screen and home the cursor
  void (*sleep_ms)(int ms);                      // pause for at least ms milliseconds
  int (*read_char)();                            // line-buffered input: one byte, or -1 at its end
  void (*key_mode)(int on);                      // 1: keys unbuffered and unechoed; 0: as before
  int (*key_waiting)();                          // 1 when a key code can be read without waiting
  int (*read_key)();                             // one key code, no echo; waits for one
  int64_t (*now_seconds)();                      // calendar time in whole seconds
  int (*interactive)();                          // 1: a player's keyboard and screen; see below
  int (*repaint_wanted)();                       // 1, once, after the picture may have been spoiled
  void (*screen_size)(int* columns, int* rows);  // the screen's size; 0 and 0 when unknown
  int (*keys_ended)();  // 1 when no key will come again: read_key gives -1 at once
  // Sleeps up to ticks pauses of tick_ms, as sleep_ms does each; a pause in
  // which a key came or the picture was spoiled ends it. Gives the pauses
  // slept. A back end that cannot wait on its input sleeps one.
  int (*idle_ticks)(int tick_ms, int ticks);
};

// What interactive answers when a player's keyboard and screen are there but
// the screen only takes text as it flows, moving no cursor (a terminal that
// says it is dumb); 0 when there is none.
constexpr int kConsoleNoCursor = 2;

// Installs the back end in use; every member must be set. There is no
// default: a call through the seam before a back end is installed, or to a
// member left out, ends the process with a message.
void UseConsoleBackend(const ConsoleBackend* backend);

void ConsoleWrite(const char* bytes, int count);
void ConsolePlaceCursor(int column, int row);
void ConsoleBeginScreen();
void ConsoleSleep(int ms);
int ConsoleReadChar();
void ConsoleKeyMode(int on);
int ConsoleKeyWaiting();
int ConsoleReadKey();
// 1 once the keys have ended (the input closed, Ctrl-D on a terminal) and
// none is left to read: a wait that polls the keys gives up then.
int ConsoleKeysEnded();
// Sleeps ticks pauses of tick_ms each, or fewer: a pause after which a key
// waits or a repaint is wanted ends the sleep, so that the next poll is
// where the pause ends, as when each pause is slept alone and followed by
// a poll. Gives the pauses slept: from 1 to ticks, 0 when ticks < 1. A
// wait that polls the keys tick by tick idles through the ticks in which
// nothing comes.
int ConsoleIdleTicks(int tick_ms, int ticks);
int64_t ConsoleNowSeconds();
int ConsoleInteractive();
// 1, once, when the screen was resized or the program continued after a
// stop since the last call: a picture that stands should be drawn again.
int ConsoleRepaintWanted();
// The screen's columns and rows, both 0 when they are not known (output to
// a file or a pipe).
void ConsoleScreenSize(int* columns, int* rows);
