#include "platform/encoder.h"

#include <iconv.h>
#include <string.h>

#include <cstdint>
#include <cstdio>

#include "platform/encoder_parts.h"
#include "platform/widths.h"

namespace encoder_parts {

namespace {

iconv_t to_utf8 = reinterpret_cast<iconv_t>(-1);  // opened once, CP932 to UTF-8
bool to_utf8_tried = false;                       // whether the open was attempted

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

}  // namespace

void OpenConversion() {
  if (!to_utf8_tried) {
    to_utf8_tried = true;
    to_utf8 = iconv_open("UTF-8", "CP932");
  }
}

// Every append is a whole character or sequence of a few bytes; a full
// buffer goes out before it, so that no write splits one.
void Append(TerminalOutput* t, const char* bytes, int count) {
  if (t->length + count > kTerminalOutMax) TerminalOutputFlush(t);
  memcpy(t->out + t->length, bytes, static_cast<size_t>(count));
  t->length += count;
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

void NoteDrawn(TerminalOutput* t, const CursorPiece& piece) {
  t->lowest_drawn = CursorLowestDrawn(t->lowest_drawn, piece);
  if (piece.scrolls) ++t->scrolls;  // only a line break or a wrap scrolls
}

}  // namespace encoder_parts

using namespace encoder_parts;

namespace {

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

}  // namespace

void TerminalOutputInit(TerminalOutput* t, void (*sink)(const char*, int), int width, int rows,
                        int sjis_terminal) {
  OpenConversion();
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
