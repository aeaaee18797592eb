// What the Windows console back end sends the console for the game's
// writes, apart from the console, so that it can be tested: each write goes
// through the shared cursor model, and its pieces become runs of UTF-16
// text and the placements between them (back over the placeholder of a
// lead byte written alone, when its trail comes in the next write). A byte
// that is not a whole printable character shows as '?', a pair that is no
// character of the code page as a full-width question mark; the console
// wraps by itself. A placement outside the console's buffer goes to its
// nearest edge, as a terminal takes it (the console itself refuses it); one
// the console refuses anyway leaves the cursor, and the model, where they
// were. It also knows the lowest row that holds a character, so that the way
// out can leave the cursor below everything drawn (the shared rule of
// platform/cursor.h).
#pragma once

#include "platform/cursor.h"

constexpr int kConsoleTextMax = 512;

struct ConsoleText {
  CursorModel cursor;                 // where the console's cursor stands
  int lowest_drawn;                   // the lowest row that holds a character, or -1
  wchar_t text[kConsoleTextMax];      // converted text not yet sent
  int count;                          // units in text
  void (*send)(const wchar_t*, int);  // writes text at the console's cursor
  int (*place)(int column, int row);  // places the console's cursor; 0 when it refused
};

// Prepares the record for a console of width columns and rows rows.
void ConsoleTextInit(ConsoleText* t, void (*send)(const wchar_t*, int), int (*place)(int, int),
                     int width, int rows);
// Converts and sends one write of the game's; all of it is sent on return.
void ConsoleTextWrite(ConsoleText* t, const char* bytes, int count);
// The game placed the cursor.
void ConsoleTextPlace(ConsoleText* t, int column, int row);
// The screen was emptied and the cursor homed.
void ConsoleTextCleared(ConsoleText* t);
// The console moved its cursor itself, to this place, echoing what the
// player typed: the model follows, and the rows the echo took count as drawn.
void ConsoleTextFollow(ConsoleText* t, int column, int row);
// The way out: the cursor to the start of the row below everything drawn
// (a line break below the lowest row drawn, which scrolls when that row is
// the last one), unless it stands at the start of such a row already.
void ConsoleTextEnd(ConsoleText* t);
