// A grid of cells as a screen shows them: each cell holds the Shift_JIS
// bytes of what it shows, and a double-byte character fills two cells, the
// second marked as its continuation, so that a later write over either half
// behaves as a terminal does (the other half goes blank). The pieces of the
// shared cursor model are put into it as they come. The in-memory console
// keeps one; the terminal encoder keeps two (what the game drew, and what
// the terminal shows).
#pragma once

#include <cstdint>

#include "platform/cursor.h"

enum GridCellKind : uint8_t {
  kCellNarrow = 0,        // one byte in bytes[0]
  kCellWide = 1,          // lead and trail in bytes[0], bytes[1]; the next cell continues it
  kCellContinuation = 2,  // right half of the wide character to its left
};

struct GridCell {
  unsigned char bytes[2];  // the cell's Shift_JIS bytes (a blank is one space)
  uint8_t kind;            // GridCellKind
  uint8_t writes;          // how many writes covered this cell (stops at 255)
};

struct CellGrid {
  GridCell* cells;  // rows * width cells, row by row
  int width;        // cells a row
  int rows;         // rows
};

inline GridCell* GridRow(const CellGrid& g, int row) { return g.cells + row * g.width; }
inline bool CellIsBlank(const GridCell& c) { return c.kind == kCellNarrow && c.bytes[0] == ' '; }
inline bool SameCell(const GridCell& a, const GridCell& b) {
  return a.kind == b.kind && a.bytes[0] == b.bytes[0] &&
         (a.kind != kCellWide || a.bytes[1] == b.bytes[1]);
}

void BlankCell(GridCell* cell);
// Every cell blank, its count of writes back to 0.
void GridClear(const CellGrid& g);
// Every row moves up one; the last comes in blank.
void GridScroll(const CellGrid& g);
// A narrow, wide or rejoined piece of the cursor model into its cells; line
// breaks and wraps leave the cells as they are.
void GridPut(const CellGrid& g, const CursorPiece& piece);
// Blanks cells cells of a row from a column, and the halves of wide
// characters that reach into them from outside.
void GridBlank(const CellGrid& g, int column, int row, int cells);
