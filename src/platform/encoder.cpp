#include "platform/encoder.h"

#include <iconv.h>
#include <string.h>

#include <cstdio>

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

// A column move on the cursor's row.
void AppendColumnMove(TerminalOutput* t, int column) {
  char seq[24];
  int n = snprintf(seq, sizeof seq, "\x1b[%dG", column + 1);
  Append(t, seq, n);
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

void SendNarrow(TerminalOutput* t, unsigned char b) {
  if (b < 0x20 || b == 0x7F) {
    Append(t, "?", 1);
  } else if (b < 0x80) {
    Append(t, reinterpret_cast<const char*>(&b), 1);
  } else if (b >= 0xA1 && b <= 0xDF) {  // half-width kana
    char utf8[8];
    int n = t->sjis_terminal ? 0 : Convert(&b, 1, utf8, sizeof utf8);
    if (t->sjis_terminal)
      Append(t, reinterpret_cast<const char*>(&b), 1);
    else if (n > 0)
      Append(t, utf8, n);
    else
      Append(t, "?", 1);
  } else {
    Append(t, "?", 1);
  }
}

void SendWide(TerminalOutput* t, const unsigned char pair[2], int column) {
  if (t->sjis_terminal) {
    Append(t, reinterpret_cast<const char*>(pair), 2);
    return;
  }
  char utf8[8];
  int n = Convert(pair, 2, utf8, sizeof utf8);
  if (n == 0) {  // not a character of the code page: a full-width placeholder
    Append(t, "\xEF\xBC\x9F", 3);
  } else if (SjisPairIsWide(pair[0], pair[1])) {
    Append(t, utf8, n);
  } else {
    // The terminal may show it one cell or two: blank both, draw it on the
    // first, and set the cursor two columns on either way.
    Append(t, "  ", 2);
    AppendColumnMove(t, column);
    Append(t, utf8, n);
    AppendColumnMove(t, column + 2);
  }
}

void SendPiece(void* context, const CursorPiece& piece) {
  TerminalOutput* t = static_cast<TerminalOutput*>(context);
  if (piece.kind == kPieceNarrow || piece.kind == kPieceWide || piece.kind == kPieceRejoin) {
    if (piece.row > t->lowest_drawn) t->lowest_drawn = piece.row;
  } else if (piece.scrolls) {
    ++t->scrolls;
    if (t->lowest_drawn >= 0) --t->lowest_drawn;
  }
  switch (piece.kind) {
    case kPieceNarrow:
      SendNarrow(t, piece.bytes[0]);
      break;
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
  if (!to_utf8_tried) {
    to_utf8_tried = true;
    to_utf8 = iconv_open("UTF-8", "CP932");
  }
  t->sink = sink;
  CursorReset(&t->cursor, width, rows);
  t->sjis_terminal = sjis_terminal;
  t->lowest_drawn = -1;
  t->scrolls = 0;
  t->cursor_known = 0;  // wherever the shell left it
  t->length = 0;
}

void TerminalOutputFlush(TerminalOutput* t) {
  if (t->length > 0) t->sink(t->out, t->length);
  t->length = 0;
}

void TerminalOutputText(TerminalOutput* t, const char* bytes, int count) {
  CursorWrite(&t->cursor, reinterpret_cast<const unsigned char*>(bytes), count, SendPiece, t);
}

void TerminalOutputPlace(TerminalOutput* t, int column, int row) {
  AppendMove(t, column, row);
  CursorPlace(&t->cursor, column, row);
  t->cursor_known = 1;
}

void TerminalOutputClear(TerminalOutput* t) {
  Append(t, "\x1b[H\x1b[2J", 7);
  CursorHome(&t->cursor);
  t->lowest_drawn = -1;
  t->cursor_known = 1;
}

void TerminalOutputRaw(TerminalOutput* t, const char* bytes, int count) { Append(t, bytes, count); }

void TerminalOutputLoseCursor(TerminalOutput* t) {
  t->cursor_known = 0;
  t->cursor.lone_lead_column = -1;
}

void TerminalOutputErase(TerminalOutput* t, int column, int row, int cells) {
  TerminalOutputPlace(t, column, row);
  char seq[24];
  int n = snprintf(seq, sizeof seq, "\x1b[%dX", cells);
  Append(t, seq, n);
}

int TerminalOutputEndBytes(const TerminalOutput* t, char* out) {
  const CursorModel& c = t->cursor;
  if (c.column == 0 && c.row > t->lowest_drawn) return 0;
  if (t->lowest_drawn < 0) {
    if (c.column == 0) return 0;
    out[0] = '\r';
    out[1] = '\n';
    return 2;
  }
  // To the start of the lowest row drawn, then a line break below it (which
  // scrolls when that row is the last one). Written by hand: this also runs
  // in a signal handler.
  const char head[] = "\x1b[";
  int n = 0;
  for (char ch : head)
    if (ch != 0) out[n++] = ch;
  char digits[12];
  int d = 0;
  for (unsigned v = static_cast<unsigned>(t->lowest_drawn) + 1u; v > 0; v /= 10u)
    digits[d++] = static_cast<char>('0' + static_cast<int>(v % 10u));
  while (d > 0) out[n++] = digits[--d];
  const char tail[] = ";1H\n";
  for (char ch : tail)
    if (ch != 0) out[n++] = ch;
  return n;
}
