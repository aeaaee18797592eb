#include "platform/kept_picture.h"

#include <string.h>

#include <initializer_list>

#include "platform/conversion.h"

using namespace conversion;

namespace kept_picture {

namespace {

void Append(TerminalOutput* t, const char* bytes, int count) {
  BufferAppend(&t->out, bytes, count);
}

// Whether a pair goes out as a character the terminal may show one cell wide.
bool IsAmbiguous(const TerminalOutput* t, const unsigned char pair[2]) {
  char bytes[8];
  WideKind kind;
  WideBytes(t->sjis_terminal, pair, bytes, &kind);
  return kind == kWideAmbiguous;
}

// The one byte that sends a cell again as the terminal shows it (its cursor
// moving over it), or 0 when there is none: a printable narrow byte, or the
// second cell of an ambiguous-width character on a terminal that shows it
// one cell wide, a blank there.
char PlainByte(const TerminalOutput* t, const GridCell* line, const GridCell* want, int c) {
  if (!SameCell(line[c], want[c])) return 0;
  if (line[c].kind == kCellNarrow)
    return line[c].bytes[0] >= 0x20 && line[c].bytes[0] < 0x7F ? static_cast<char>(line[c].bytes[0])
                                                               : 0;
  if (line[c].kind == kCellContinuation && t->ambiguous == kAmbiguousNarrow && c > 0 &&
      IsAmbiguous(t, line[c - 1].bytes))
    return ' ';
  return 0;
}

// The sequence that moves the terminal's cursor to a place from where it
// stands, cheapest first, into seq; its length. Text between the cursor and
// a place to its right on the same row may be sent again instead (when it
// is as the terminal shows it and no longer than a move); for that case
// *refill holds the columns to send.
int MoveBytes(const TerminalOutput* t, int column, int row, char* seq, int* refill) {
  *refill = 0;
  const int at_c = t->at_column, at_r = t->at_row;
  if (at_r == row && at_c == column) return 0;
  char best[32];
  int best_n = Placement(best, column, row);
  auto consider = [&](const char* s, int n) {
    if (n < best_n) {
      memcpy(best, s, static_cast<size_t>(n));
      best_n = n;
    }
  };
  char s[32];
  if (at_r == row) {
    consider(s, Sequence(s, column + 1, 'G', true));  // CHA
    if (column == 0) consider("\r", 1);
    if (at_c >= 0 && column > at_c) {
      consider(s, Sequence(s, column - at_c, 'C', true));  // CUF
      // The cells in between, sent again as they stand.
      const GridCell* line = GridRow(t->shown, row);
      const GridCell* want = GridRow(t->drawn, row);
      int n = column - at_c;
      bool plain = n < best_n;
      for (int c = at_c; c < column && plain; ++c) plain = PlainByte(t, line, want, c) != 0;
      if (plain) {
        *refill = n;
        return n;
      }
    }
    if (at_c >= 0 && column < at_c) {
      int back = at_c - column;
      if (back <= 3) {
        char bs[3] = {'\b', '\b', '\b'};
        consider(bs, back);
      }
      consider(s, Sequence(s, back, 'D', true));  // CUB
    }
  } else if (at_r >= 0) {
    int k = 0;
    if (row == at_r + 1 && column == 0 && row < t->drawn.rows)
      consider(s, NextRowBytes(t->line_feed_returns, s));
    if (at_c == column) {
      consider(s, Sequence(s, row + 1, 'd', true));                     // VPA
      if (row > at_r) consider(s, Sequence(s, row - at_r, 'B', true));  // CUD
      if (row < at_r) consider(s, Sequence(s, at_r - row, 'A', true));  // CUU
    } else if (column == 0) {
      s[k++] = '\r';
      k += row > at_r ? Sequence(s + k, row - at_r, 'B', true)
                      : Sequence(s + k, at_r - row, 'A', true);
      consider(s, k);
    }
  }
  memcpy(seq, best, static_cast<size_t>(best_n));
  return best_n;
}

// The terminal's cursor after a character ending at column end (exclusive)
// on its row: past the last column it waits to wrap, and where it then
// stands is not counted on.
void AdvanceTo(TerminalOutput* t, int end) { t->at_column = end < t->drawn.width ? end : -1; }

// Sends the drawn cell at a column of a row (the left half of a wide one),
// the terminal's cursor standing there; the cells it covers become shown.
// Returns the columns it covered.
int SendCell(TerminalOutput* t, int column, int row) {
  GridCell* want = GridRow(t->drawn, row);
  GridCell* line = GridRow(t->shown, row);
  const GridCell& cell = want[column];
  if (cell.kind == kCellNarrow) {
    char bytes[8];
    Append(t, bytes, NarrowBytes(t->sjis_terminal, cell.bytes[0], bytes));
    GridBlank(t->shown, column, row, 1);
    line[column] = cell;
    AdvanceTo(t, column + 1);
    return 1;
  }
  char bytes[8];
  WideKind kind;
  int n = WideBytes(t->sjis_terminal, cell.bytes, bytes, &kind);
  const bool padded = kind == kWideAmbiguous && t->ambiguous != kAmbiguousWide;
  if (padded && t->ambiguous == kAmbiguousUnknown && !CellIsBlank(line[column + 1])) {
    // One cell or two: its second cell blank first (and the rest of a wide
    // character that stands there), then the character.
    int cells = line[column + 1].kind == kCellWide ? 3 : 2;
    if (line[column].kind != kCellNarrow || line[column + 1].kind != kCellNarrow) {
      // Over a wide character blanks, not ECH (as in SendRow), and back.
      Append(t, "   ", cells);
      AdvanceTo(t, column + cells);
      MoveTo(t, column, row);
    } else {
      char erase[8];
      Append(t, erase, Sequence(erase, cells, 'X', false));
    }
    GridBlank(t->shown, column, row, cells);
  }
  const bool second_blank = CellIsBlank(line[column + 1]);
  Append(t, bytes, n);
  GridBlank(t->shown, column, row, 2);
  line[column] = cell;
  line[column + 1] = want[column + 1];
  if (padded && t->ambiguous == kAmbiguousNarrow) {
    // The second cell, as the terminal shows it one cell wide: a blank,
    // unless it is one already.
    if (second_blank) {
      t->at_column = column + 1;
    } else {
      Append(t, " ", 1);
      AdvanceTo(t, column + 2);
    }
  } else if (padded) {
    t->at_column = -1;  // one column on or two
  } else {
    AdvanceTo(t, column + 2);
  }
  return 2;
}

// Sends what differs on one row.
void SendRow(TerminalOutput* t, int row) {
  GridCell* want = GridRow(t->drawn, row);
  GridCell* line = GridRow(t->shown, row);
  const int width = t->drawn.width;
  for (int c = 0; c < width;) {
    if (SameCell(want[c], line[c]) || want[c].kind == kCellContinuation) {
      ++c;  // the same, or the right half of a character sent with its left
      continue;
    }
    if (!CellIsBlank(want[c])) {
      MoveTo(t, c, row);
      c += SendCell(t, c, row);
      continue;
    }
    // Blanks: to the end of the row when nothing drawn follows, else a run.
    int end = c;
    while (end < width && CellIsBlank(want[end])) ++end;
    int changed_end = c;
    for (int k = c; k < end; ++k)
      if (!SameCell(want[k], line[k])) changed_end = k + 1;
    // A wide character shown across the run's end goes whole.
    if (changed_end < width && line[changed_end].kind == kCellContinuation) ++changed_end;
    const bool to_end = end == width;
    // The run may start further left, over blanks that are blanks already,
    // where the cursor gets to more cheaply: where it stands, or the row's start.
    int first_blank = c;
    while (first_blank > 0 && CellIsBlank(want[first_blank - 1]) &&
           CellIsBlank(line[first_blank - 1]))
      --first_blank;
    // Where the cells to blank hold a wide character, blanks are written
    // over them rather than erased with ECH, which some terminals (mlterm)
    // carry out over fewer cells there: blanks are right on every terminal.
    bool holds_wide = false;
    for (int k = c; k < changed_end && !holds_wide; ++k) holds_wide = line[k].kind != kCellNarrow;
    int start = c;
    int start_cost = 1 << 30;
    char seq[32];
    int refill;
    for (int from : {c, t->at_column, first_blank}) {
      if (from < first_blank || from > c) continue;
      int cost = MoveBytes(t, from, row, seq, &refill) +
                 (to_end       ? 3
                  : holds_wide ? changed_end - from
                               : Sequence(seq, changed_end - from, 'X', true));
      if (cost < start_cost) {
        start_cost = cost;
        start = from;
      }
    }
    c = start;
    MoveTo(t, c, row);
    int cells = changed_end - c;
    int erase_n = to_end ? 3 : Sequence(seq, cells, 'X', true);
    if ((cells <= erase_n || (holds_wide && !to_end)) && changed_end < width) {
      // Blanks (shorter, or over wide characters), and the cursor moves on.
      char blanks[64];
      memset(blanks, ' ', sizeof blanks);
      for (int left = cells; left > 0; left -= static_cast<int>(sizeof blanks))
        Append(t, blanks,
               left < static_cast<int>(sizeof blanks) ? left : static_cast<int>(sizeof blanks));
      AdvanceTo(t, changed_end);
    } else if (to_end) {
      Append(t, "\x1b[K", 3);
      changed_end = width;
    } else {
      Append(t, seq, erase_n);
    }
    GridBlank(t->shown, c, row, changed_end - c);
    c = changed_end < end ? changed_end : end;  // a cell drawn over by the run is sent anew
  }
}

// What sending a row would cost from where the terminal's cursor stands,
// with the row shown as it is now: the bytes counted, not kept, and the row
// and the cursor then taken back.
int RowCost(TerminalOutput* t, int row) {
  static GridCell saved[kTerminalMaxColumns];
  GridCell* line = GridRow(t->shown, row);
  const int width = t->shown.width;
  memcpy(saved, line, sizeof(GridCell) * static_cast<size_t>(width));
  const int pricing = t->out.pricing, priced = t->out.priced;
  const int at_column = t->at_column, at_row = t->at_row;
  t->out.pricing = 1;
  t->out.priced = 0;
  SendRow(t, row);
  const int cost = t->out.priced;
  t->out.pricing = pricing;
  t->out.priced = priced;
  memcpy(line, saved, sizeof(GridCell) * static_cast<size_t>(width));
  t->at_column = at_column;
  t->at_row = at_row;
  return cost;
}

// The shown row as a terminal leaves it after deleting (k > 0) or inserting
// (k < 0) |k| cells at a column: the cells right of it move left or right,
// blanks come in. False when that would cut a wide character in two.
bool Shift(GridCell* line, int width, int column, int k) {
  const int n = k > 0 ? k : -k;
  if (column + n > width || line[column].kind == kCellContinuation) return false;
  if (k > 0) {
    if (column + n < width && line[column + n].kind == kCellContinuation) return false;
    for (int c = column; c + n < width; ++c) line[c] = line[c + n];
    for (int c = width - n; c < width; ++c) BlankCell(&line[c]);
  } else {
    if (line[width - n].kind == kCellContinuation) return false;
    for (int c = width - 1; c >= column + n; --c) line[c] = line[c - n];
    for (int c = column; c < column + n; ++c) BlankCell(&line[c]);
  }
  return true;
}

// A row whose text moved sideways since it was shown (a frame of a slide)
// is cheapest sent as the terminal's own deletion or insertion of cells,
// and then what still differs. Tries shifts of a few cells, from the first
// difference or from where blanks before it let the cursor get more cheaply;
// makes the cheapest one that beats sending the row as it is.
void ShiftRow(TerminalOutput* t, int row) {
  constexpr int kMostCells = 4;
  GridCell* want = GridRow(t->drawn, row);
  GridCell* line = GridRow(t->shown, row);
  const int width = t->drawn.width;
  if (width > kTerminalMaxColumns) return;  // wider than any terminal says: not tried
  int first = 0;
  while (first < width && SameCell(want[first], line[first])) ++first;
  if (first == width) return;
  int blank_from = first;
  while (blank_from > 0 && CellIsBlank(want[blank_from - 1]) && CellIsBlank(line[blank_from - 1]))
    --blank_from;
  const int plain = RowCost(t, row);
  if (plain <= 8) return;  // no shift can beat that
  static GridCell before[kTerminalMaxColumns];
  memcpy(before, line, sizeof(GridCell) * static_cast<size_t>(width));
  int best_cost = plain, best_column = -1, best_k = 0;
  const int at_column = t->at_column, at_row = t->at_row;
  for (int column : {first, blank_from, t->at_column}) {
    if (column < blank_from || column > first) continue;
    char seq[32];
    int refill;
    const int move = MoveBytes(t, column, row, seq, &refill);
    for (int k = -kMostCells; k <= kMostCells; ++k) {
      if (k == 0) continue;
      if (!Shift(line, width, column, k)) continue;
      // The shift itself: the cursor goes there and stays.
      t->at_column = column;
      t->at_row = row;
      int cost = move + Sequence(seq, k > 0 ? k : -k, k > 0 ? 'P' : '@', true) + RowCost(t, row);
      t->at_column = at_column;
      t->at_row = at_row;
      memcpy(line, before, sizeof(GridCell) * static_cast<size_t>(width));
      if (cost < best_cost) {
        best_cost = cost;
        best_column = column;
        best_k = k;
      }
    }
  }
  if (best_column < 0) return;
  MoveTo(t, best_column, row);
  char seq[32];
  Append(t, seq, Sequence(seq, best_k > 0 ? best_k : -best_k, best_k > 0 ? 'P' : '@', true));
  Shift(line, width, best_column, best_k);
}

}  // namespace

void MarkDirty(TerminalOutput* t, int row) {
  if (row >= 0 && row < t->drawn.rows) t->dirty[row] = 1;
}

void MoveTo(TerminalOutput* t, int column, int row) {
  char seq[32];
  int refill;
  int n = MoveBytes(t, column, row, seq, &refill);
  if (refill > 0) {
    const GridCell* line = GridRow(t->shown, row);
    const GridCell* want = GridRow(t->drawn, row);
    char text[32];
    for (int k = 0; k < refill; ++k) text[k] = PlainByte(t, line, want, t->at_column + k);
    Append(t, text, refill);
  } else if (n > 0) {
    Append(t, seq, n);
  }
  t->at_column = column;
  t->at_row = row;
}

// Sends the whole difference between the two pictures.
void SendPicture(TerminalOutput* t) {
  if (!t->shown_known) {
    Append(t, "\x1b[H\x1b[2J", 7);
    GridClear(t->shown);
    t->shown_known = 1;
    t->at_column = 0;
    t->at_row = 0;
    for (int r = 0; r < t->drawn.rows; ++r) t->dirty[r] = 1;
  }
  for (int r = 0; r < t->drawn.rows; ++r) {
    if (!t->dirty[r]) continue;
    t->dirty[r] = 0;
    ShiftRow(t, r);
    SendRow(t, r);
  }
}

// Lays the grids over the pictures' cells for a screen of the model's size,
// the drawn cells kept where they stand (those that fit), and everything to
// be drawn again.
void LayOut(TerminalOutput* t, const CellGrid& before) {
  const int width = t->cursor.width;
  int rows = t->cursor.rows;
  int fit = kTerminalCells / width;
  if (fit > kTerminalMaxRows) fit = kTerminalMaxRows;
  t->rows_cut = rows > fit;
  if (t->rows_cut) rows = fit;
  CellGrid drawn = {t->picture->drawn, width, rows};
  if (before.cells != nullptr && before.width != width) {
    // Row by row in place, from the end that the new layout leaves in place
    // (the top when rows get narrower, the bottom when wider), so that no
    // row is moved over one not yet moved.
    const int kept_rows = rows < before.rows ? rows : before.rows;
    const int kept_columns = width < before.width ? width : before.width;
    for (int k = 0; k < kept_rows; ++k) {
      const int r = width < before.width ? k : kept_rows - 1 - k;
      GridCell* to = GridRow(drawn, r);
      memmove(to, GridRow(before, r), sizeof(GridCell) * static_cast<size_t>(kept_columns));
      GridClear(CellGrid{to + kept_columns, width - kept_columns, 1});
    }
    GridClear(CellGrid{drawn.cells + kept_rows * width, width, rows - kept_rows});
    // A wide character cut in two at the new edge goes.
    if (width < before.width)
      for (int r = 0; r < rows; ++r)
        if (GridRow(drawn, r)[width - 1].kind == kCellWide)
          BlankCell(&GridRow(drawn, r)[width - 1]);
  } else if (before.cells == nullptr) {
    GridClear(drawn);
  } else if (rows > before.rows) {
    GridClear(CellGrid{drawn.cells + before.rows * width, width, rows - before.rows});
  }
  t->drawn = drawn;
  t->shown = CellGrid{t->picture->shown, width, rows};
  t->shown_known = 0;
  for (int r = 0; r < rows; ++r) t->dirty[r] = 1;
}

namespace {

// A line break or wrap on the last row: what was drawn goes out, then the
// terminal scrolls as the model did.
void Scroll(TerminalOutput* t) {
  if (t->rows_cut) {  // the terminal's last row is not the model's: drawn again whole
    GridScroll(t->drawn);
    t->shown_known = 0;
    return;
  }
  SendPicture(t);
  const int last = t->drawn.rows - 1;
  if (t->at_row != last) MoveTo(t, 0, last);
  char next_row[2];
  Append(t, next_row, NextRowBytes(t->line_feed_returns, next_row));
  t->at_column = 0;
  t->at_row = last;
  GridScroll(t->drawn);
  GridScroll(t->shown);
}

}  // namespace

void PutPiece(TerminalOutput* t, const CursorPiece& piece) {
  if (piece.kind == kPieceLineBreak || piece.kind == kPieceWrap) {
    if (piece.scrolls) Scroll(t);
    return;
  }
  GridPut(t->drawn, piece);
  MarkDirty(t, piece.row);
}

}  // namespace kept_picture
