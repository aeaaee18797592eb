// The terminal encoder: turns the game's writes and cursor placements into
// the bytes a terminal is sent, and hands them to a sink. It knows no device.
//
// Shift_JIS is converted to UTF-8 (bytes pass as they are when the terminal
// itself shows Shift_JIS). Every double-byte character covers exactly two
// cells: one that the terminal might show one cell wide (an ambiguous-width
// character such as a black circle; the fixed table of platform/widths.h
// says which, whatever the locale) is written over two blanks and the
// cursor is then set two columns on. A byte that is not a whole printable
// character (a control byte other than the line break, a lone lead byte, a
// byte outside the code page) shows as '?', and a lead and trail byte that
// make no character of the code page as a full-width question mark, two
// cells like the character it stands for. Where the cursor goes is the
// shared cursor model's; the encoder sends what makes the terminal agree
// (a carriage return and line feed where the model wraps).
//
// The bytes collect in a fixed buffer and go to the sink when the back end
// flushes (it does so when the game pauses, reads or ends) or when the
// buffer is full. A placement where the cursor already stands sends nothing;
// one on the cursor's row sends a column move, any other an absolute
// placement. Until a placement or the clearing of the screen, and after the
// back end says the cursor is lost (a stop, a resize), placements are all
// sent whole.
#pragma once

#include "platform/cursor.h"

constexpr int kTerminalOutMax = 4096;

struct TerminalOutput {
  void (*sink)(const char* bytes, int count);  // receives the encoded bytes
  CursorModel cursor;                          // where the terminal's cursor stands
  int sjis_terminal;                           // 1: the terminal shows Shift_JIS bytes itself
  int lowest_drawn;                            // the lowest row that holds a character, or -1
  int scrolls;                                 // rows the screen scrolled up so far
  int cursor_known;                            // 1: the terminal's cursor is where the model says
  char out[kTerminalOutMax];                   // bytes not yet handed to the sink
  int length;                                  // bytes in out
};

// Prepares the encoder for a terminal of width columns and rows rows; opens
// the one conversion descriptor on first use.
void TerminalOutputInit(TerminalOutput* t, void (*sink)(const char*, int), int width, int rows,
                        int sjis_terminal);
void TerminalOutputText(TerminalOutput* t, const char* bytes, int count);
void TerminalOutputPlace(TerminalOutput* t, int column, int row);
void TerminalOutputClear(TerminalOutput* t);
void TerminalOutputFlush(TerminalOutput* t);
// Blanks cells cells from a column of a row, leaving the cursor there.
void TerminalOutputErase(TerminalOutput* t, int column, int row, int cells);
// Bytes that move nothing (a mode of the terminal's), in order with the rest.
void TerminalOutputRaw(TerminalOutput* t, const char* bytes, int count);
// The terminal's cursor may stand anywhere now: the next placement goes out whole.
void TerminalOutputLoseCursor(TerminalOutput* t);
// The bytes that leave the cursor at the start of the row below everything
// drawn (none when it stands there already) into out, at most 32; their count.
int TerminalOutputEndBytes(const TerminalOutput* t, char* out);
