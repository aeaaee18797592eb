// Where the cursor goes: the one model of the screen's cursor that every back
// end which must know it shares (the terminal encoder, the in-memory console).
//
// A write is cut into pieces, in order, and the cursor moves over each:
// - a line break goes to column 0 of the next row;
// - a lead byte followed by a trail byte is one character two cells wide;
//   when it would start in the last column, a blank fills that column first
//   and the character goes to the next row;
// - every other byte is one cell;
// - filling the last column moves to column 0 of the next row at once (the
//   console this game was made for wraps so);
// - going past the last row scrolls the screen up one row.
// A write that ends in a lead byte with room for its trail leaves that byte
// waiting: when the next write starts with a trail byte at the column after
// it, on its row, the two make one character over the lead's cell. Any other
// write, a placement elsewhere or the screen's clearing cancels the wait.
// A placement outside the screen goes to its nearest edge.
#pragma once

#include <cstdint>

struct CursorModel {
  int width;                // columns, at least 2
  int rows;                 // rows, at least 1
  int column;               // 0 .. width - 1
  int row;                  // 0 .. rows - 1
  int lone_lead_column;     // where a write ended in a lone lead byte, or -1
  int lone_lead_row;        // its row
  unsigned char lone_lead;  // that byte
};

enum CursorPieceKind : uint8_t {
  kPieceNarrow = 0,     // one byte in one cell
  kPieceWide = 1,       // a lead and a trail byte in two cells
  kPieceRejoin = 2,     // a trail byte completing the waiting lead: two cells from the lead's
  kPieceLineBreak = 3,  // a line break
  kPieceWrap = 4,       // the last column was filled
};

struct CursorPiece {
  uint8_t kind;            // CursorPieceKind
  unsigned char bytes[2];  // the byte, or the lead and the trail
  int column;              // the piece's first cell; for a break or wrap, the column it left
  int row;                 // the piece's row; for a break or wrap, the row it left
  int scrolls;             // a break or wrap on the last row: 1, the screen scrolled
};

typedef void (*CursorPieceFn)(void* context, const CursorPiece& piece);

// Homes the cursor on a screen of the given size (clamped to 2 columns and 1 row).
void CursorReset(CursorModel* m, int width, int rows);
// Cuts the bytes into pieces and moves over each; fn sees each piece before
// the cursor leaves it.
void CursorWrite(CursorModel* m, const unsigned char* bytes, int count, CursorPieceFn fn,
                 void* context);
void CursorPlace(CursorModel* m, int column, int row);
// The screen was emptied: home, nothing waiting.
void CursorHome(CursorModel* m);
// The screen changed size: the cursor keeps its place, clamped to the new edges.
void CursorResize(CursorModel* m, int width, int rows);

// The lowest row that holds a character once a piece is written, from the
// one before it (-1: none): a character below it lowers it; a line break or
// wrap that scrolls the screen lifts it with the screen.
int CursorLowestDrawn(int lowest_drawn, const CursorPiece& piece);

// The way out, on every back end: the cursor is left at the start of a row
// below everything drawn, so that what the shell writes next covers nothing.
enum CursorWayOut : uint8_t {
  kWayOutStay = 0,        // it stands at the start of such a row already
  kWayOutNextRow = 1,     // nothing drawn: a line break from where it stands
  kWayOutBelowLowest = 2  // to the start of the lowest row drawn, then a line
                          // break (which scrolls when that row is the last)
};
// What the way out does with the cursor at a column and row (each -1 when
// the cursor's place is not known) and the lowest row drawn (-1: none).
CursorWayOut CursorWayOutFrom(int column, int row, int lowest_drawn);
