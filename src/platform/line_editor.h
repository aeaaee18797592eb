// The line editor of a terminal that edits no line of its own: what a read
// of line input does with each key, as a console's own line editing would.
// The typed characters are echoed at the cursor through the terminal
// encoder (a full-width one as two columns) and collect in the line in the
// code page; Backspace takes the last character back and erases its echo
// (both columns of a full-width one, and across a wrap), Ctrl-U the whole
// line; Enter ends the line with a line break; Ctrl-D ends it as it stands,
// and on an empty line ends the input; arrows, function keys, Escape and
// other control bytes edit nothing. A terminal set to UTF-8 types UTF-8,
// turned into the code page ('?' for a character it lacks); one set to
// Shift_JIS types the code page itself. A line holds kLineMax - 1 bytes and
// its line break; what is typed beyond them is dropped.
#pragma once

#include "platform/encoder.h"

constexpr int kLineMax = 4096;

struct LineEcho {
  int bytes;                             // the character's bytes at the end of the line
  int column, row, scrolls;              // the cursor before its echo, and the scrolls then
  int end_column, end_row, end_scrolls;  // and after it
};

struct LineEditor {
  char line[kLineMax];         // the line so far, in the code page
  int length;                  // bytes in line
  LineEcho echoed[kLineMax];   // each character of the line, in order
  int echoed_count;            // characters in the line
  unsigned char typed[4];      // the bytes of a typed character not yet whole
  int typed_have, typed_need;  // how many it has, and how many it needs
};

enum LineEditorResult {
  kLineGoesOn = 0,     // the line is not done yet
  kLineDone = 1,       // the line is done (Enter, or Ctrl-D on a line that holds something)
  kLineInputEnds = 2,  // Ctrl-D on an empty line: the input ends here
};

// An empty line.
void LineEditorStart(LineEditor* e);
// One key as the key decoder gives it whole (a byte, or kKeyArrow plus a
// direction); the echo and the erasing go to out.
int LineEditorKey(LineEditor* e, TerminalOutput* out, int key);
