/*
 * Turns keys, one call at a time, into an edited line and its echo. LineEditorStart must run
 * before the first key of a line; LineEditorKey then edits, or says that the line is done. Bytes
 * of a multi-byte character gather in typed until it is whole, then AddCharacter stores it and
 * records where its echo began and ended. Erasing takes those records back, last first. The UTF-8
 * converter is shared by all editors.
 */
#include "platform/line_editor.h"

#include <iconv.h>

#include "common/sjis.h"
#include "platform/key_decoder.h"

namespace {

iconv_t from_utf8 = reinterpret_cast<iconv_t>(-1);  // UTF-8 to CP932, opened on first use
// Set before the open is tried, so a failed open is not repeated: each non-ASCII character typed
// in UTF-8 then becomes '?'.
bool from_utf8_tried = false;

void AddCharacter(LineEditor* e, TerminalOutput* out, const char* bytes, int n) {
  if (n <= 0) return;
  // A character goes in whole or not at all: at 4094 bytes a single byte still fits, but a pair is
  // dropped. As each character has at least one byte, echoed cannot fill before line does.
  if (e->length + n > kLineMax - 1) return;  // room is kept for the line break
  LineEcho& echo = e->echoed[e->echoed_count++];
  echo.bytes = n;
  echo.column = out->cursor.column;
  echo.row = out->cursor.row;
  echo.scrolls = out->scrolls;
  for (int k = 0; k < n; ++k) e->line[e->length++] = bytes[k];
  TerminalOutputText(out, bytes, n);
  echo.end_column = out->cursor.column;
  echo.end_row = out->cursor.row;
  echo.end_scrolls = out->scrolls;
}

// Erases cells from a place, unless the screen has scrolled it away.
void EraseCells(TerminalOutput* out, int column, int row, int row_scrolls, int cells) {
  // Rows move up as the screen scrolls: an echo on row 10, with two scrolls since, is now on row
  // 8. A negative row has left the screen.
  int now_row = row - (out->scrolls - row_scrolls);
  if (now_row >= 0 && cells > 0) TerminalOutputErase(out, column, now_row, cells);
}

void EraseLastCharacter(LineEditor* e, TerminalOutput* out) {
  if (e->echoed_count == 0) return;
  const LineEcho& echo = e->echoed[--e->echoed_count];
  e->length -= echo.bytes;
  if (echo.end_row - echo.end_scrolls == echo.row - echo.scrolls) {
    EraseCells(out, echo.column, echo.row, echo.scrolls, echo.end_column - echo.column);
  } else {  // it wrapped: the start of the next row, then the rest of its own
    EraseCells(out, 0, echo.end_row, echo.end_scrolls, echo.end_column);
    EraseCells(out, echo.column, echo.row, echo.scrolls, out->cursor.width - echo.column);
  }
}

// A character typed on a UTF-8 terminal, in the code page; '?' where it has none.
void AddTyped(LineEditor* e, TerminalOutput* out, const unsigned char* bytes, int n) {
  if (!from_utf8_tried) {
    from_utf8_tried = true;
    from_utf8 = iconv_open("CP932", "UTF-8");
  }
  char converted[4];
  char* src = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  size_t src_left = static_cast<size_t>(n);
  char* dst = converted;
  size_t dst_left = sizeof converted;
  bool ok = from_utf8 != reinterpret_cast<iconv_t>(-1);
  if (ok) {
    // Puts the converter back in its initial state, so that a conversion that failed earlier
    // cannot affect this one.
    iconv(from_utf8, nullptr, nullptr, nullptr, nullptr);
    ok = iconv(from_utf8, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1) &&
         src_left == 0 && dst > converted;
  }
  if (ok)
    AddCharacter(e, out, converted, static_cast<int>(dst - converted));
  else
    AddCharacter(e, out, "?", 1);
}

void TypeSjisByte(LineEditor* e, TerminalOutput* out, unsigned char b) {
  if (e->typed_have == 1) {
    e->typed_have = 0;
    if (IsSjisTrail(b)) {
      const char pair[2] = {static_cast<char>(e->typed[0]), static_cast<char>(b)};
      AddCharacter(e, out, pair, 2);
      return;
    }
    // The waiting lead byte has no trail, so it becomes '?', and b is then taken afresh, perhaps
    // as a new lead.
    AddCharacter(e, out, "?", 1);
  }
  if (IsSjisLead(b)) {
    e->typed[0] = b;
    e->typed_have = 1;
    return;
  }
  const char one = static_cast<char>(b);
  AddCharacter(e, out, &one, 1);
}

void TypeUtf8Byte(LineEditor* e, TerminalOutput* out, unsigned char b) {
  if (b < 0x80) {
    e->typed_have = 0;
    const char one = static_cast<char>(b);
    AddCharacter(e, out, &one, 1);
  } else if (b >= 0xC2 && b <= 0xF4) {  // a lead byte: 1 to 3 more follow
    e->typed[0] = b;
    e->typed_have = 1;
    // The need counts the lead too: E3 81 82 needs 3 and is handed on when the third byte arrives.
    // It is at most 4, the size of typed.
    e->typed_need = b >= 0xF0 ? 4 : (b >= 0xE0 ? 3 : 2);
  } else if (b <= 0xBF && e->typed_have > 0) {
    e->typed[e->typed_have++] = b;
    if (e->typed_have == e->typed_need) {
      e->typed_have = 0;
      AddTyped(e, out, e->typed, e->typed_need);
    }
  } else {
    e->typed_have = 0;  // not UTF-8: dropped
  }
}

}  // namespace

void LineEditorStart(LineEditor* e) {
  e->length = 0;
  e->echoed_count = 0;
  e->typed_have = 0;
  e->typed_need = 0;
}

int LineEditorKey(LineEditor* e, TerminalOutput* out, int key) {
  // Tested first because codes from kKeyArrow up are not bytes, and the casts below would cut them
  // down to one.
  if (key >= kKeyArrow || key == kKeyEscape) return kLineGoesOn;  // they edit nothing
  if (key == '\r' || key == '\n') {
    // Takes the byte AddCharacter keeps free, so length may reach kLineMax. No zero byte is added
    // after it.
    e->line[e->length++] = '\n';
    TerminalOutputText(out, "\n", 1);
    return kLineDone;
  }
  if (key == 0x04) return e->length == 0 ? kLineInputEnds : kLineDone;  // Ctrl-D
  if (key == 0x7F || key == 0x08) {
    e->typed_have = 0;
    EraseLastCharacter(e, out);
  } else if (key == 0x15) {  // Ctrl-U
    e->typed_have = 0;
    while (e->echoed_count > 0) EraseLastCharacter(e, out);
  } else if (key >= 0x20) {
    if (out->sjis_terminal)
      TypeSjisByte(e, out, static_cast<unsigned char>(key));
    else
      TypeUtf8Byte(e, out, static_cast<unsigned char>(key));
  }
  return kLineGoesOn;
}
