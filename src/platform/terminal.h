// The terminal back end: the only code that knows what a terminal is.
//
// Output goes out with write(2) at once. Shift_JIS is converted to UTF-8 on
// the way out (bytes pass as they are when the locale's codeset is itself a
// Shift_JIS one). Every double-byte character covers exactly two cells: one
// that the terminal might show one cell wide (an ambiguous-width character
// such as a black circle) is written over two blanks and the cursor is then
// set two columns on. A byte that is not a whole printable character (a
// control byte other than the line break, a lone lead byte) shows as '?'.
// Writing into the last column moves the cursor to the start of the next row
// at once, as the console this game was made for does.
//
// Key polling puts the terminal in its raw mode (no echo, no line buffering)
// until it is turned off, which discards keys not yet read; the terminal's
// own mode comes back on every way out of the process.
#pragma once

#include <cstdint>

#include "platform/console.h"

const ConsoleBackend& TerminalBackend();

// The output encoder, apart from the file descriptor so that it can be tested
// and fuzzed: it turns writes and cursor placements into terminal bytes and
// hands them to a sink.
constexpr int kTerminalOutMax = 4096;

struct TerminalOutput {
  void (*sink)(const char* bytes, int count);  // receives the encoded bytes
  int width;                                   // terminal columns
  int column;                                  // cursor column, as tracked
  int row;                                     // cursor row, as tracked (may pass the bottom)
  int sjis_terminal;                           // 1: the terminal shows Shift_JIS bytes itself
  int lone_lead_column;                        // a lone lead byte's column, or -1
  int lone_lead_row;                           // its row
  unsigned char lone_lead;                     // that byte
  char out[kTerminalOutMax];                   // bytes not yet handed to the sink
  int length;                                  // bytes in out
};

// Prepares the encoder; opens the one conversion descriptor on first use.
void TerminalOutputInit(TerminalOutput* t, void (*sink)(const char*, int), int width,
                        int sjis_terminal);
void TerminalOutputText(TerminalOutput* t, const char* bytes, int count);
void TerminalOutputPlace(TerminalOutput* t, int column, int row);
void TerminalOutputClear(TerminalOutput* t);
void TerminalOutputFlush(TerminalOutput* t);
// Accounts for what the terminal echoed of a line that was typed.
void TerminalOutputEcho(TerminalOutput* t, const char* bytes, int count);
