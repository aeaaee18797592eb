#include "platform/encoder.h"

#include <cstdio>

#include "platform/conversion.h"
#include "platform/kept_picture.h"
#include "platform/widths.h"

using namespace conversion;

namespace {

void Append(TerminalOutput* t, const char* bytes, int count) {
  BufferAppend(&t->out, bytes, count);
}

// Notes the lowest row drawn and the scrolls that a piece makes.
void NoteDrawn(TerminalOutput* t, const CursorPiece& piece) {
  t->lowest_drawn = CursorLowestDrawn(t->lowest_drawn, piece);
  if (piece.scrolls) ++t->scrolls;  // only a line break or a wrap scrolls
}

// ---------------------------------------------------------------------------
// Flowing: each piece goes out as it comes.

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

void SendWide(TerminalOutput* t, const unsigned char pair[2], int column) {
  char bytes[8];
  WideKind kind;
  int n = WideBytes(t->sjis_terminal, pair, bytes, &kind);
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

void FlowPiece(void* context, const CursorPiece& piece) {
  TerminalOutput* t = static_cast<TerminalOutput*>(context);
  NoteDrawn(t, piece);
  switch (piece.kind) {
    case kPieceNarrow: {
      char bytes[8];
      Append(t, bytes, NarrowBytes(t->sjis_terminal, piece.bytes[0], bytes));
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
    case kPieceWrap: {
      char bytes[2];
      Append(t, bytes, NextRowBytes(t->line_feed_returns, bytes));
      break;
    }
  }
}

// The cursor model's piece function while the picture is kept.
void KeepPiece(void* context, const CursorPiece& piece) {
  TerminalOutput* t = static_cast<TerminalOutput*>(context);
  NoteDrawn(t, piece);
  kept_picture::PutPiece(t, piece);
}

}  // namespace

void TerminalOutputInit(TerminalOutput* t, void (*sink)(const char*, int), int width, int rows,
                        int sjis_terminal) {
  OpenConversion();
  BufferReset(&t->out, sink);
  CursorReset(&t->cursor, width, rows);
  t->sjis_terminal = sjis_terminal;
  t->ambiguous = kAmbiguousUnknown;
  t->line_feed_returns = 0;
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
}

void TerminalOutputKeep(TerminalOutput* t, TerminalPicture* picture) { t->picture = picture; }

void TerminalOutputFlush(TerminalOutput* t) {
  if (t->kept) {
    if (!t->want_cursor_visible && t->cursor_visible) {
      Append(t, "\x1b[?25l", 6);
      t->cursor_visible = 0;
    }
    kept_picture::SendPicture(t);
    if (t->want_cursor_visible) {
      kept_picture::MoveTo(t, t->cursor.column,
                           t->cursor.row < t->drawn.rows ? t->cursor.row : t->drawn.rows - 1);
      if (!t->cursor_visible) Append(t, "\x1b[?25h", 6);
      t->cursor_visible = 1;
    }
  }
  BufferSend(&t->out);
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
    kept_picture::LayOut(t, CellGrid{nullptr, 0, 0});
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
  kept_picture::LayOut(t, t->drawn);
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
    kept_picture::MarkDirty(t, t->cursor.row);
    return;
  }
  char seq[24];
  Append(t, seq, Sequence(seq, cells, 'X', false));
}

int TerminalOutputEndBytes(const TerminalOutput* t, char* out) {
  const bool kept = t->kept && t->shown_known;
  const int column = kept ? t->at_column : t->cursor.column;
  const int row = kept ? t->at_row : t->cursor.row;
  switch (CursorWayOutFrom(column, row, t->lowest_drawn)) {
    case kWayOutStay:
      return 0;
    case kWayOutNextRow:
      out[0] = '\r';
      out[1] = '\n';
      return 2;
    default:
      break;
  }
  // To the start of the lowest row drawn, then a line break below it.
  // Written by hand: this also runs in a signal handler.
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
