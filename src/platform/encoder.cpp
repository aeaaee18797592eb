#include "platform/encoder.h"

#include <iconv.h>
#include <string.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "common/sjis.h"
#include "platform/widths.h"

namespace {

iconv_t to_utf8 = reinterpret_cast<iconv_t>(-1);  // opened once, CP932 to UTF-8
bool to_utf8_tried = false;                       // whether the open was attempted

// Every append is a whole character or sequence of a few bytes; a full
// buffer goes out before it, so that no write splits one.
void Append(TerminalOutput* t, const char* bytes, int count) {
  if (t->length + count > kTerminalOutMax) TerminalOutputFlush(t);
  memcpy(t->out + t->length, bytes, static_cast<size_t>(count));
  t->length += count;
}

// The digits of a number from 1, into out; their count.
int Digits(int v, char* out) {
  char reversed[12];
  int n = 0;
  unsigned u = v > 0 ? static_cast<unsigned>(v) : 0u;
  do {
    reversed[n++] = static_cast<char>('0' + static_cast<int>(u % 10u));
    u /= 10u;
  } while (u > 0 && n < 12);
  for (int k = 0; k < n; ++k) out[k] = reversed[n - 1 - k];
  return n;
}

// An escape sequence ESC [ <n> <final>, into seq; its length. A number of
// 1 or less is left out where the terminal takes 1 for it.
int Sequence(char* seq, int n, char final_byte, bool one_is_default) {
  int k = 0;
  seq[k++] = '\x1b';
  seq[k++] = '[';
  if (!(one_is_default && n <= 1)) k += Digits(n, seq + k);
  seq[k++] = final_byte;
  return k;
}

// An absolute placement, 0-based, in its shortest form, into seq; its length.
int Placement(char* seq, int column, int row) {
  int k = 0;
  seq[k++] = '\x1b';
  seq[k++] = '[';
  if (row > 0) k += Digits(row + 1, seq + k);
  if (column > 0) {
    seq[k++] = ';';
    k += Digits(column + 1, seq + k);
  }
  seq[k++] = 'H';
  return k;
}

// A column move on the cursor's row.
void AppendColumnMove(TerminalOutput* t, int column) {
  char seq[24];
  Append(t, seq, Sequence(seq, column + 1, 'G', false));
}

// Moves the terminal's cursor to a place, by the shortest sequence that
// does it; nothing when it stands there.
void AppendMove(TerminalOutput* t, int column, int row) {
  const CursorModel& c = t->cursor;
  int to_column = column < c.width ? column : c.width - 1;
  int to_row = row < c.rows ? row : c.rows - 1;
  if (t->cursor_known && to_column == c.column && to_row == c.row) return;
  if (t->cursor_known && to_row == c.row) {
    AppendColumnMove(t, column);
    return;
  }
  char seq[32];
  int n = snprintf(seq, sizeof seq, "\x1b[%d;%dH", row + 1, column + 1);
  Append(t, seq, n);
}

// Converts one character; returns the byte count in out, 0 when it has none.
int Convert(const unsigned char* in, int in_count, char* out, int out_cap) {
  if (to_utf8 == reinterpret_cast<iconv_t>(-1)) return 0;
  char* src = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
  size_t src_left = static_cast<size_t>(in_count);
  char* dst = out;
  size_t dst_left = static_cast<size_t>(out_cap);
  iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
  if (iconv(to_utf8, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) || src_left != 0)
    return 0;
  return static_cast<int>(dst - out);
}

const char kPlaceholder[] = "\xEF\xBC\x9F";  // a full-width question mark

// What the terminal is sent for one narrow byte, into out; its length.
int NarrowBytes(const TerminalOutput* t, unsigned char b, char* out) {
  if (b >= 0x20 && b < 0x7F) {
    out[0] = static_cast<char>(b);
    return 1;
  }
  if (b >= 0xA1 && b <= 0xDF) {  // half-width kana
    if (t->sjis_terminal) {
      out[0] = static_cast<char>(b);
      return 1;
    }
    int n = Convert(&b, 1, out, 8);
    if (n > 0) return n;
  }
  out[0] = '?';
  return 1;
}

// How a double-byte character goes out.
enum WideKind { kWideShown, kWideAmbiguous, kWidePlaceholder };

// The bytes the terminal is sent for a pair, into out (at least 8 bytes);
// their length, and in *kind whether the terminal may show it one cell wide.
int WideBytes(const TerminalOutput* t, const unsigned char pair[2], char* out, WideKind* kind) {
  if (t->sjis_terminal) {
    out[0] = static_cast<char>(pair[0]);
    out[1] = static_cast<char>(pair[1]);
    *kind = SjisPairIsWide(pair[0], pair[1]) ? kWideShown : kWideAmbiguous;
    return 2;
  }
  // Each pair's conversion is worked out once.
  static char converted[65536][4];
  static uint8_t converted_length[65536];  // 0: not yet; 255: no character
  const int index = pair[0] << 8 | pair[1];
  if (converted_length[index] == 0) {
    char utf8[8];
    int got = Convert(pair, 2, utf8, sizeof utf8);
    converted_length[index] = got > 0 && got <= 4 ? static_cast<uint8_t>(got) : 255;
    if (got > 0 && got <= 4) memcpy(converted[index], utf8, static_cast<size_t>(got));
  }
  int n = converted_length[index] == 255 ? 0 : converted_length[index];
  memcpy(out, converted[index], static_cast<size_t>(n));
  if (n == 0) {  // not a character of the code page: a full-width placeholder
    memcpy(out, kPlaceholder, 3);
    *kind = kWidePlaceholder;
    return 3;
  }
  *kind = SjisPairIsWide(pair[0], pair[1]) ? kWideShown : kWideAmbiguous;
  return n;
}

// ---------------------------------------------------------------------------
// Flowing: each piece goes out as it comes.

void SendWide(TerminalOutput* t, const unsigned char pair[2], int column) {
  char bytes[8];
  WideKind kind;
  int n = WideBytes(t, pair, bytes, &kind);
  if (kind != kWideAmbiguous || t->sjis_terminal) {
    Append(t, bytes, n);
    return;
  }
  // The terminal may show it one cell or two: blank both, draw it on the
  // first, and set the cursor two columns on either way.
  Append(t, "  ", 2);
  AppendColumnMove(t, column);
  Append(t, bytes, n);
  AppendColumnMove(t, column + 2);
}

void NoteDrawn(TerminalOutput* t, const CursorPiece& piece) {
  if (piece.kind == kPieceNarrow || piece.kind == kPieceWide || piece.kind == kPieceRejoin) {
    if (piece.row > t->lowest_drawn) t->lowest_drawn = piece.row;
  } else if (piece.scrolls) {
    ++t->scrolls;
    if (t->lowest_drawn >= 0) --t->lowest_drawn;
  }
}

void FlowPiece(void* context, const CursorPiece& piece) {
  TerminalOutput* t = static_cast<TerminalOutput*>(context);
  NoteDrawn(t, piece);
  switch (piece.kind) {
    case kPieceNarrow: {
      char bytes[8];
      Append(t, bytes, NarrowBytes(t, piece.bytes[0], bytes));
      break;
    }
    case kPieceRejoin:  // back over the placeholder of the lead byte
      AppendColumnMove(t, piece.column);
      SendWide(t, piece.bytes, piece.column);
      break;
    case kPieceWide:
      SendWide(t, piece.bytes, piece.column);
      break;
    case kPieceLineBreak:
      Append(t, "\n", 1);
      break;
    case kPieceWrap:
      Append(t, "\r\n", 2);
      break;
  }
}

// ---------------------------------------------------------------------------
// Kept: the picture drawn, and a flush sends what differs from the one shown.

void MarkDirty(TerminalOutput* t, int row) {
  if (row >= 0 && row < t->drawn.rows) t->dirty[row] = 1;
}

// Whether a pair goes out as a character the terminal may show one cell wide.
bool IsAmbiguous(const TerminalOutput* t, const unsigned char pair[2]) {
  char bytes[8];
  WideKind kind;
  WideBytes(t, pair, bytes, &kind);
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
    if (row == at_r + 1 && column == 0 && row < t->drawn.rows) consider("\r\n", 2);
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
    Append(t, bytes, NarrowBytes(t, cell.bytes[0], bytes));
    GridBlank(t->shown, column, row, 1);
    line[column] = cell;
    AdvanceTo(t, column + 1);
    return 1;
  }
  char bytes[8];
  WideKind kind;
  int n = WideBytes(t, cell.bytes, bytes, &kind);
  const bool padded = kind == kWideAmbiguous && t->ambiguous != kAmbiguousWide;
  if (padded && t->ambiguous == kAmbiguousUnknown && !CellIsBlank(line[column + 1])) {
    // One cell or two: its second cell blank first (and the rest of a wide
    // character that stands there), then the character.
    int cells = line[column + 1].kind == kCellWide ? 3 : 2;
    char erase[8];
    Append(t, erase, Sequence(erase, cells, 'X', false));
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
    int start = c;
    int start_cost = 1 << 30;
    char seq[32];
    int refill;
    for (int from : {c, t->at_column, first_blank}) {
      if (from < first_blank || from > c) continue;
      int cost = MoveBytes(t, from, row, seq, &refill) +
                 (to_end ? 3 : Sequence(seq, changed_end - from, 'X', true));
      if (cost < start_cost) {
        start_cost = cost;
        start = from;
      }
    }
    c = start;
    MoveTo(t, c, row);
    int cells = changed_end - c;
    int erase_n = to_end ? 3 : Sequence(seq, cells, 'X', true);
    if (cells <= erase_n && changed_end < width) {  // blanks are shorter, and move on
      char blanks[16];
      memset(blanks, ' ', static_cast<size_t>(cells));
      Append(t, blanks, cells);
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
// with the row shown as it is now: the bytes, counted and then taken back.
int RowCost(TerminalOutput* t, int row) {
  static GridCell saved[kTerminalCells];
  GridCell* line = GridRow(t->shown, row);
  const int width = t->shown.width;
  memcpy(saved, line, sizeof(GridCell) * static_cast<size_t>(width));
  const int length = t->length, at_column = t->at_column, at_row = t->at_row;
  SendRow(t, row);
  const int cost = t->length - length;
  memcpy(line, saved, sizeof(GridCell) * static_cast<size_t>(width));
  t->length = length;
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
  if (t->length + 16 * width + 64 > kTerminalOutMax) return;  // no room to try
  int first = 0;
  while (first < width && SameCell(want[first], line[first])) ++first;
  if (first == width) return;
  int blank_from = first;
  while (blank_from > 0 && CellIsBlank(want[blank_from - 1]) && CellIsBlank(line[blank_from - 1]))
    --blank_from;
  const int plain = RowCost(t, row);
  if (plain <= 8) return;  // no shift can beat that
  static GridCell before[kTerminalCells];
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
  Append(t, "\r\n", 2);
  t->at_column = 0;
  t->at_row = last;
  GridScroll(t->drawn);
  GridScroll(t->shown);
  for (int r = 0; r < last; ++r) t->dirty[r] = t->dirty[r + 1];
  t->dirty[last] = 0;
}

void KeepPiece(void* context, const CursorPiece& piece) {
  TerminalOutput* t = static_cast<TerminalOutput*>(context);
  NoteDrawn(t, piece);
  if (piece.kind == kPieceLineBreak || piece.kind == kPieceWrap) {
    if (piece.scrolls) Scroll(t);
    return;
  }
  GridPut(t->drawn, piece);
  MarkDirty(t, piece.row);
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
  // Row by row from the end that the new layout leaves in place.
  if (before.cells != nullptr && before.width != width) {
    static GridCell saved[kTerminalCells];
    memcpy(saved, before.cells, sizeof(GridCell) * static_cast<size_t>(before.width * before.rows));
    GridClear(drawn);
    for (int r = 0; r < rows && r < before.rows; ++r)
      for (int c = 0; c < width && c < before.width; ++c)
        GridRow(drawn, r)[c] = saved[r * before.width + c];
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

}  // namespace

void TerminalOutputInit(TerminalOutput* t, void (*sink)(const char*, int), int width, int rows,
                        int sjis_terminal) {
  if (!to_utf8_tried) {
    to_utf8_tried = true;
    to_utf8 = iconv_open("UTF-8", "CP932");
  }
  t->sink = sink;
  CursorReset(&t->cursor, width, rows);
  t->sjis_terminal = sjis_terminal;
  t->ambiguous = kAmbiguousUnknown;
  t->lowest_drawn = -1;
  t->scrolls = 0;
  t->cursor_known = 0;  // wherever the shell left it
  t->picture = nullptr;
  t->kept = 0;
  t->drawn = CellGrid{nullptr, 0, 0};
  t->shown = CellGrid{nullptr, 0, 0};
  t->rows_cut = 0;
  t->shown_known = 0;
  t->at_column = -1;
  t->at_row = -1;
  t->cursor_visible = 1;
  t->want_cursor_visible = 1;
  t->length = 0;
}

void TerminalOutputKeep(TerminalOutput* t, TerminalPicture* picture) { t->picture = picture; }

void TerminalOutputFlush(TerminalOutput* t) {
  if (t->kept) {
    if (!t->want_cursor_visible && t->cursor_visible) {
      Append(t, "\x1b[?25l", 6);
      t->cursor_visible = 0;
    }
    SendPicture(t);
    if (t->want_cursor_visible) {
      MoveTo(t, t->cursor.column,
             t->cursor.row < t->drawn.rows ? t->cursor.row : t->drawn.rows - 1);
      if (!t->cursor_visible) Append(t, "\x1b[?25h", 6);
      t->cursor_visible = 1;
    }
  }
  if (t->length > 0) t->sink(t->out, t->length);
  t->length = 0;
}

void TerminalOutputText(TerminalOutput* t, const char* bytes, int count) {
  CursorWrite(&t->cursor, reinterpret_cast<const unsigned char*>(bytes), count,
              t->kept ? KeepPiece : FlowPiece, t);
}

void TerminalOutputPlace(TerminalOutput* t, int column, int row) {
  if (!t->kept) AppendMove(t, column, row);
  CursorPlace(&t->cursor, column, row);
  t->cursor_known = 1;
}

void TerminalOutputClear(TerminalOutput* t) {
  CursorHome(&t->cursor);
  t->lowest_drawn = -1;
  t->cursor_known = 1;
  if (t->picture == nullptr) {
    Append(t, "\x1b[H\x1b[2J", 7);
    return;
  }
  if (!t->kept) {  // from now on the picture is kept: the terminal is cleared at the next flush
    t->kept = 1;
    LayOut(t, CellGrid{nullptr, 0, 0});
    return;
  }
  GridClear(t->drawn);
  for (int r = 0; r < t->drawn.rows; ++r) t->dirty[r] = 1;
}

void TerminalOutputShowCursor(TerminalOutput* t, int show) {
  t->want_cursor_visible = show ? 1 : 0;
  if (t->kept || (t->cursor_visible != 0) == (show != 0)) return;
  Append(t, show ? "\x1b[?25h" : "\x1b[?25l", 6);
  t->cursor_visible = show ? 1 : 0;
}

void TerminalOutputResize(TerminalOutput* t, int width, int rows) {
  CursorModel before = t->cursor;
  CursorResize(&t->cursor, width, rows);
  TerminalOutputLoseCursor(t);
  if (!t->kept) return;
  // The row of the cursor stays on the screen, as a terminal keeps it: rows
  // off the bottom push the picture up.
  int push = before.row - (t->cursor.rows - 1);
  for (int k = 0; k < push; ++k) GridScroll(t->drawn);
  if (push > 0) t->lowest_drawn = t->lowest_drawn >= push ? t->lowest_drawn - push : -1;
  LayOut(t, t->drawn);
  if (t->lowest_drawn >= t->drawn.rows) t->lowest_drawn = t->drawn.rows - 1;
}

void TerminalOutputLoseCursor(TerminalOutput* t) {
  t->cursor_known = 0;
  // Flowing, the terminal's cursor is the model's, and a lead byte written
  // before can no longer join its trail; kept, the model is the game's own.
  if (!t->kept) t->cursor.lone_lead_column = -1;
  t->shown_known = 0;
  t->at_column = -1;
  t->at_row = -1;
}

void TerminalOutputErase(TerminalOutput* t, int column, int row, int cells) {
  TerminalOutputPlace(t, column, row);
  if (t->kept) {
    GridBlank(t->drawn, t->cursor.column, t->cursor.row, cells);
    MarkDirty(t, t->cursor.row);
    return;
  }
  char seq[24];
  Append(t, seq, Sequence(seq, cells, 'X', false));
}

int TerminalOutputEndBytes(const TerminalOutput* t, char* out) {
  const bool kept = t->kept && t->shown_known;
  const int column = kept ? t->at_column : t->cursor.column;
  const int row = kept ? t->at_row : t->cursor.row;
  if (column == 0 && row > t->lowest_drawn && (!kept || row >= 0)) return 0;
  if (t->lowest_drawn < 0) {
    if (column == 0) return 0;
    out[0] = '\r';
    out[1] = '\n';
    return 2;
  }
  // To the start of the lowest row drawn, then a line break below it (which
  // scrolls when that row is the last one). Written by hand: this also runs
  // in a signal handler.
  int n = 0;
  out[n++] = '\x1b';
  out[n++] = '[';
  n += Digits(t->lowest_drawn + 1, out + n);
  out[n++] = ';';
  out[n++] = '1';
  out[n++] = 'H';
  out[n++] = '\n';
  return n;
}
