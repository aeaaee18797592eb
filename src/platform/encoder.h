// The terminal encoder: turns the game's writes and cursor placements into
// the bytes a terminal is sent, and hands them to a sink. It knows no device.
//
// Shift_JIS is converted to UTF-8 (bytes pass as they are when the terminal
// itself shows Shift_JIS). Every double-byte character covers exactly two
// cells: one that the terminal might show one cell wide (an ambiguous-width
// character such as a black circle; the fixed table of platform/widths.h
// says which, whatever the locale) is padded so that it takes two cells
// either way, unless the terminal is known to show such characters wide. A
// byte that is not a whole printable character (a control byte other than
// the line break, a lone lead byte, a byte outside the code page) shows as
// '?', and a lead and trail byte that make no character of the code page as
// a full-width question mark, two cells like the character it stands for.
// Where the cursor goes is the shared cursor model's.
//
// The encoder works in one of two ways.
//
// Flowing (output that is no terminal, and a terminal until its screen is
// first cleared): the bytes of each write and placement collect as they come
// (a carriage return and line feed where the model wraps); a placement where
// the cursor already stands sends nothing, one on the cursor's row a column
// move, any other an absolute placement. Until a placement or the clearing
// of the screen, and after the cursor is lost, placements are all sent whole.
//
// Kept (a terminal whose picture the back end keeps, once the screen has
// been cleared): the encoder keeps the picture that the game draws and the
// one that the terminal shows, and a flush sends only what differs between
// them, with the cheapest moves, only where text follows: the terminal then
// shows exactly what the game drew. A line break or wrap on the last row
// goes out as it comes, so that the text that scrolls off the top (the
// battle's messages) scrolls on the terminal too. After the terminal's
// picture is lost (a stop, a resize) the next flush clears it and draws the
// whole picture again.
//
// The bytes collect in one append buffer a frame and go to the sink when
// the back end flushes (it does so when the game pauses, reads or ends): one
// write a frame. A frame larger than the buffer goes out in several writes,
// each of whole characters and sequences, and shows as drawn all the same.
//
// A line feed goes to the start of the next row where the back end says
// that the terminal's output processing returns the cursor at a line feed
// (line_feed_returns); else a carriage return goes before it.
#pragma once

#include "platform/append_buffer.h"
#include "platform/cursor.h"
#include "platform/grid.h"

constexpr int kTerminalOutMax = kAppendBufferMax;
// The largest screen whose picture is kept: cells, and rows; and the widest
// row a terminal can say it has (its size is 16 bits).
constexpr int kTerminalCells = 1 << 19;
constexpr int kTerminalMaxRows = 1024;
constexpr int kTerminalMaxColumns = 65535;

// The two pictures of a kept terminal.
struct TerminalPicture {
  GridCell drawn[kTerminalCells];  // what the game drew
  GridCell shown[kTerminalCells];  // what the terminal shows
};

// How the terminal shows a character of ambiguous width.
enum AmbiguousWidth {
  kAmbiguousUnknown = 0,  // one cell or two: it is padded to two either way
  kAmbiguousNarrow = 1,   // one cell: a blank is sent for its second
  kAmbiguousWide = 2,     // two cells, as the game counts it
};

struct TerminalOutput {
  AppendBuffer out;       // the frame's bytes, for the sink
  CursorModel cursor;     // where the game's cursor stands
  int sjis_terminal;      // 1: the terminal shows Shift_JIS bytes itself
  int ambiguous;          // AmbiguousWidth
  int line_feed_returns;  // 1: a line feed also returns the cursor (0 after Init)
  int lowest_drawn;       // the lowest row that holds a character, or -1
  int scrolls;            // rows the screen scrolled up so far
  int cursor_known;       // flowing: 1 when the terminal's cursor is where the model says
  // Kept:
  TerminalPicture* picture;  // the pictures' cells; nullptr: the encoder only flows
  int kept;                  // 1 once the screen was cleared: the encoder keeps the picture
  CellGrid drawn;            // over picture->drawn, the screen's size
  CellGrid shown;            // over picture->shown
  int rows_cut;              // 1: the screen has more rows than are kept (they are not used)
  int shown_known;           // 0: the terminal may show anything; the next flush draws all
  int at_column;             // the terminal's cursor: its column, or -1 when not known
  int at_row;                // its row, or -1
  int cursor_visible;        // the terminal shows its cursor
  int want_cursor_visible;   // the back end wants it shown
  unsigned char dirty[kTerminalMaxRows];  // rows where drawn may differ from shown
};

// Prepares the encoder for a terminal of width columns and rows rows; opens
// the one conversion descriptor on first use. The encoder flows.
void TerminalOutputInit(TerminalOutput* t, void (*sink)(const char*, int), int width, int rows,
                        int sjis_terminal);
// The encoder is to keep the picture in these cells once the screen is
// cleared, as on a terminal.
void TerminalOutputKeep(TerminalOutput* t, TerminalPicture* picture);
void TerminalOutputText(TerminalOutput* t, const char* bytes, int count);
void TerminalOutputPlace(TerminalOutput* t, int column, int row);
void TerminalOutputClear(TerminalOutput* t);
void TerminalOutputFlush(TerminalOutput* t);
// Blanks cells cells from a column of a row, leaving the cursor there.
void TerminalOutputErase(TerminalOutput* t, int column, int row, int cells);
// The terminal's cursor shown or hidden: flowing, at once; kept, at the end
// of the next flush (shown where the game's cursor stands) or its start.
void TerminalOutputShowCursor(TerminalOutput* t, int show);
// The screen changed size: the cursor keeps its place, clamped to the new
// edges; a kept picture keeps what fits and is drawn again whole.
void TerminalOutputResize(TerminalOutput* t, int width, int rows);
// The terminal's cursor may stand anywhere now (a stop), and a kept
// picture may be spoiled: the next placement goes out whole, and the next
// flush of a kept picture draws it again whole.
void TerminalOutputLoseCursor(TerminalOutput* t);
// The bytes that leave the terminal's cursor at the start of the row below
// everything drawn (none when it stands there already) into out, at most 32;
// their count. Flowing, as the model says; kept, as of the last flush.
int TerminalOutputEndBytes(const TerminalOutput* t, char* out);
