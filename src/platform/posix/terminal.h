// What the rooms of the POSIX terminal back end share: the modes and
// signals (modes.cpp), the pacing (pacing.cpp), the key polling (keys.cpp)
// and the back end's table with line input (terminal.cpp). Nothing outside
// platform/posix includes it.
#pragma once

#include <cstdint>

#include "platform/encoder.h"
#include "platform/key_decoder.h"

namespace terminal {

extern TerminalOutput screen;    // the encoder bound to standard output
extern bool output_is_terminal;  // standard output is a terminal
extern bool input_is_terminal;   // standard input is a terminal
extern bool owned;               // both are: the program edits its own lines

// modes.cpp. The first call sets up the encoder, the handlers and the
// program's mode; every later one takes up what the handlers noted (a new
// size, a continue after a stop).
void Start();
// Start, then the cursor hidden: the program draws.
void StartDrawing();
// Sends what the game wrote since the last flush, in one write.
void Flush();
// Shows or hides the terminal's cursor, sending only a change.
void ShowCursor(bool show);
// Takes the program's mode (true) or gives the terminal's own back.
void WantProgramMode(bool want);
// true, once, when a standing picture should be drawn again.
bool TakeRepaintDue();

// pacing.cpp.
int64_t MonotonicNs();
void Sleep(int ms);
// The next pause starts from now (after a wait on the player, a stop).
void RestartPacing();

// keys.cpp.
// How the terminal shows a character of ambiguous width (an AmbiguousWidth):
// a black square written at the start of the cleared screen, and the place
// the terminal says it left the cursor at; unknown when the program does
// not own the terminal or it does not say in time. Keys typed meanwhile wait.
int ProbeAmbiguousWidth();
void KeyMode(int on);
int KeyWaiting();
int ReadKey();
// Waits for the next code or key that pop gives; 0 when the input has
// ended. A wait on the player starts the pauses' deadline anew.
int WaitKey(int (*pop)(KeyDecoder*, int*), int* out);

}  // namespace terminal
