/*
 * Edits a grid in place and keeps wide characters whole: both halves are written together, and a
 * write that covers one half blanks the other. Puts and partial blanks call Unstraddle before
 * changing their own cells, because it reads the old kinds there.
 */
#include "platform/grid.h"

namespace {

// Frees the cells [column, column + width) of a row of the halves of wide
// characters that reach into them from outside.
void Unstraddle(const CellGrid& g, GridCell* line, int column, int width) {
  // With a wide character in columns 4 and 5, a one-cell write at 5 blanks 4 here; one at 4 blanks
  // 5 below.
  if (line[column].kind == kCellContinuation && column > 0) BlankCell(&line[column - 1]);
  int last = column + width - 1;
  if (line[last].kind == kCellWide && last + 1 < g.width) BlankCell(&line[last + 1]);
}

void Count(GridCell* cell) {
  // Without the stop, the uint8_t would wrap to 0, the count of an unwritten cell.
  if (cell->writes < 255) ++cell->writes;
}

}  // namespace

// Leaves writes alone; clearing and scrolling reset it themselves.
void BlankCell(GridCell* cell) {
  cell->bytes[0] = ' ';
  cell->bytes[1] = 0;
  cell->kind = kCellNarrow;
}

void GridClear(const CellGrid& g) {
  for (int i = 0; i < g.width * g.rows; ++i) {
    BlankCell(&g.cells[i]);
    g.cells[i].writes = 0;
  }
}

void GridScroll(const CellGrid& g) {
  // Ascending order reads each cell before it is overwritten; write counts move along.
  for (int i = 0; i < g.width * (g.rows - 1); ++i) g.cells[i] = g.cells[i + g.width];
  GridCell* last = GridRow(g, g.rows - 1);
  for (int c = 0; c < g.width; ++c) {
    BlankCell(&last[c]);
    last[c].writes = 0;
  }
}

void GridPut(const CellGrid& g, const CursorPiece& piece) {
  if (piece.row < 0 || piece.row >= g.rows) return;
  GridCell* line = GridRow(g, piece.row);
  switch (piece.kind) {
    case kPieceNarrow: {
      if (piece.column >= g.width) return;
      Unstraddle(g, line, piece.column, 1);
      GridCell& cell = line[piece.column];
      cell.bytes[0] = piece.bytes[0];
      cell.bytes[1] = 0;
      cell.kind = kCellNarrow;
      Count(&cell);
      break;
    }
    case kPieceWide:
    case kPieceRejoin: {
      // Both halves must fit: at width 80, column 78 is the last accepted.
      if (piece.column + 1 >= g.width) return;
      Unstraddle(g, line, piece.column, 2);
      GridCell& left = line[piece.column];
      GridCell& right = line[piece.column + 1];
      left.bytes[0] = piece.bytes[0];
      left.bytes[1] = piece.bytes[1];
      left.kind = kCellWide;
      right.bytes[0] = ' ';
      right.bytes[1] = 0;
      right.kind = kCellContinuation;
      Count(&left);
      Count(&right);
      break;
    }
    default:  // a line break or a wrap
      break;
  }
}

void GridBlank(const CellGrid& g, int column, int row, int cells) {
  if (row < 0 || row >= g.rows || column < 0 || column >= g.width || cells <= 0) return;
  // At width 80, column 78 and 5 cells become 2, keeping the loop off the next row.
  if (column + cells > g.width) cells = g.width - column;
  GridCell* line = GridRow(g, row);
  Unstraddle(g, line, column, cells);
  for (int c = column; c < column + cells; ++c) BlankCell(&line[c]);
}
