/*
 * Plays the part of a terminal: it takes the bytes a program sent and keeps the picture they would
 * leave. Feed splits the stream into control sequences for Control, cursor characters it handles
 * itself, and UTF-8 characters that it converts to Shift_JIS for Put. The cells, cursor and
 * waiting wrap carry over from one Feed to the next, so output can be fed in pieces and
 * ambiguous_cells should be set before the first. CompareWithMemoryConsole then holds the picture
 * against the game's own console cells.
 */
#include "terminal_renderer.h"

#include <algorithm>

#include "common/sjis.h"
#include "platform/memory/memory_console.h"
#include "platform/widths.h"

TerminalRenderer::TerminalRenderer(int columns, int screen_rows)
    : width(columns),
      rows(screen_rows),
      cells(static_cast<size_t>(columns * screen_rows), " "),
      to_sjis(iconv_open("CP932", "UTF-8")) {}

TerminalRenderer::~TerminalRenderer() { iconv_close(to_sjis); }

// Cells lie row after row: with a width of 80, column 3 of row 2 is cell 163. The caller keeps
// both within the screen.
std::string& TerminalRenderer::At(int column, int row) {
  return cells[static_cast<size_t>(row * width + column)];
}

// Moves down in the same column. On the bottom row it drops the top row and adds a blank one
// instead, so the number of cells stays the same and y does not move.
void TerminalRenderer::LineFeed() {
  if (y + 1 < rows) {
    ++y;
    return;
  }
  cells.erase(cells.begin(), cells.begin() + width);
  cells.insert(cells.end(), static_cast<size_t>(width), " ");
}

void TerminalRenderer::Put(const std::string& sjis) {
  int w = static_cast<int>(sjis.size());
  // One byte normally means one cell and two bytes two cells; here an ambiguous character keeps
  // both bytes in a single cell.
  if (w == 2 && ambiguous_cells == 1 &&
      !SjisPairIsWide(static_cast<unsigned char>(sjis[0]), static_cast<unsigned char>(sjis[1])))
    w = 1;
  // A wide character never straddles two rows: at column 79 of 80, 79 + 2 exceeds 80, so it goes
  // to the next row.
  if (pending_wrap || x + w > width) {
    x = 0;
    LineFeed();
    pending_wrap = false;
  }
  if (At(x, y).empty() && x > 0) At(x - 1, y) = " ";  // half of a wide one overwritten
  // The new character may have covered the left half of a wide one; its right half becomes a
  // blank.
  if (x + w < width && At(x + w, y).empty()) At(x + w, y) = " ";
  At(x, y) = sjis;
  if (w == 2) At(x + 1, y) = "";
  x += w;
  // After the last column the cursor stays there and the wrap waits for the next character, so
  // filling the bottom row does not scroll by itself.
  if (x >= width) {
    x = width - 1;
    pending_wrap = true;
  }
}

void TerminalRenderer::Feed(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      // Skips ESC and the bracket after it, then looks for the final byte. For ESC [5;11H, Control
      // gets "5;11" and H. A sequence must lie whole within one call, as no part of it is kept.
      size_t j = i + 2;
      while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
      if (j >= bytes.size()) return;  // cut off: nothing a terminal would show
      Control(bytes.substr(i + 2, j - i - 2), bytes[j]);
      i = j + 1;
    } else if (b == '\r') {
      x = 0;
      pending_wrap = false;
      ++i;
    } else if (b == '\b') {
      // With a wrap waiting, a backspace only cancels the wrap and the cursor stays on the last
      // column.
      if (x > 0 && !pending_wrap) --x;
      pending_wrap = false;
      ++i;
    } else if (b == '\n') {
      if (line_feed_returns) x = 0;
      pending_wrap = false;
      LineFeed();
      ++i;
    } else {
      // The first byte gives the length: E3 starts a three-byte character.
      size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      std::string utf8 = bytes.substr(i, n);
      char out[4];
      char* src = &utf8[0];
      char* dst = out;
      size_t src_left = utf8.size(), dst_left = sizeof out;
      // Returns the converter to its initial state, so that an earlier failure cannot affect this
      // character.
      iconv(to_sjis, nullptr, nullptr, nullptr, nullptr);
      if (iconv(to_sjis, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) || dst == out)
        Put("\x01");  // not a character the encoder would send
      else
        Put(std::string(out, static_cast<size_t>(dst - out)));
      i += n;
    }
  }
}

void TerminalRenderer::Control(const std::string& params, char final_byte) {
  if (!params.empty() && params[0] == '?') return;  // the cursor shown or hidden
  // Reads up to two decimal numbers; a missing one stays 0. "5;11" gives a = 5 and b = 11.
  int a = 0, b = 0;
  bool second = false;
  for (char c : params) {
    if (c == ';')
      second = true;
    else if (second)
      b = b * 10 + (c - '0');
    else
      a = a * 10 + (c - '0');
  }
  pending_wrap = false;
  // A missing or zero count means one.
  const int n = std::max(a, 1);
  if (final_byte == 'H') {
    // Positions are sent counting from 1 and kept from 0, held within the screen: "1;3" becomes
    // row 0, column 2, and no numbers at all mean the top-left corner.
    y = std::min(std::max(a, 1), rows) - 1;
    x = std::min(std::max(b, 1), width) - 1;
  } else if (final_byte == 'G') {
    x = std::min(n, width) - 1;
  } else if (final_byte == 'd') {
    y = std::min(n, rows) - 1;
  } else if (final_byte == 'A') {
    // Relative moves stop at the edge and never scroll.
    y = std::max(y - n, 0);
  } else if (final_byte == 'B') {
    y = std::min(y + n, rows - 1);
  } else if (final_byte == 'C') {
    x = std::min(x + n, width - 1);
  } else if (final_byte == 'D') {
    x = std::max(x - n, 0);
  } else if (final_byte == 'X' || final_byte == 'K') {
    // Erasing half of a wide character leaves its other half broken.
    int end = final_byte == 'K' ? width : std::min(x + n, width);
    // Must run before the blanks are written, while the cell at the cursor still shows whether it
    // is a right half. The mark makes a half-erased character show up in the comparison, where Put
    // would leave a plain blank.
    if (At(x, y).empty() && x > 0) At(x - 1, y) = kBrokenHalf;
    if (end < width && At(end, y).empty()) At(end, y) = kBrokenHalf;
    for (int k = x; k < end; ++k) At(k, y) = " ";
  } else if (final_byte == 'P' || final_byte == '@') {
    // Deleting or inserting cells at the cursor; a wide character cut in
    // two leaves its other half broken.
    const int k = std::min(n, width - x);
    std::string* line = &At(0, y);
    if (line[x].empty() && x > 0) line[x - 1] = kBrokenHalf;
    if (final_byte == 'P') {
      if (x + k < width && line[x + k].empty()) line[x + k] = kBrokenHalf;
      // Runs left to right so that each cell is read before it is overwritten. Deleting 3 at
      // column 10 of 80 moves 13..79 to 10..76 and blanks 77..79.
      for (int c = x; c + k < width; ++c) line[c] = line[c + k];
      for (int c = width - k; c < width; ++c) line[c] = " ";
    } else {
      // The last k cells fall off the row. If the first of them is a right half, its left half
      // stays behind and is marked before the shift.
      if (width - k > x && line[width - k].empty()) line[width - k - 1] = kBrokenHalf;
      // Runs right to left for the same reason: inserting 3 at column 10 of 80 moves 10..76 to
      // 13..79.
      for (int c = width - 1; c >= x + k; --c) line[c] = line[c - k];
      for (int c = x; c < x + k; ++c) line[c] = " ";
    }
  } else if (final_byte == 'J') {
    // Clears the whole screen whatever the parameter, and leaves the cursor in place.
    for (std::string& cell : cells) cell = " ";
  }
}

std::string TerminalRenderer::Row(int row) const {
  std::string text;
  for (int c = 0; c < width; ++c) text += cells[static_cast<size_t>(row * width + c)];
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

namespace {

// The Shift_JIS a terminal shows for a pair, after its way through UTF-8
// (some pairs come back as another pair of the same character); "" when
// the code page has no such character.
std::string RoundTrip(unsigned char lead, unsigned char trail) {
  // Opened on first use and kept for the life of the process.
  static iconv_t there = iconv_open("UTF-8", "CP932");
  static iconv_t back = iconv_open("CP932", "UTF-8");
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  char utf8[8], sjis[4];
  char* src = in;
  char* dst = utf8;
  size_t src_left = 2, dst_left = sizeof utf8;
  iconv(there, nullptr, nullptr, nullptr, nullptr);
  if (iconv(there, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) || src_left != 0)
    return "";
  src = utf8;
  src_left = static_cast<size_t>(dst - utf8);
  dst = sjis;
  dst_left = sizeof sjis;
  iconv(back, nullptr, nullptr, nullptr, nullptr);
  if (iconv(back, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) return "";
  return std::string(sjis, static_cast<size_t>(dst - sjis));
}

// What the encoder shows for one narrow byte.
std::string Narrow(unsigned char b) {
  // Printable ASCII and the single-byte katakana pass; the rest show as a question mark.
  bool printable = (b >= 0x20 && b < 0x7F) || (b >= 0xA1 && b <= 0xDF);
  return printable ? std::string(1, static_cast<char>(b)) : "?";
}

const std::string kPlaceholder = "\x81\x48";  // ？

// RoundTrip for each pair, worked out once.
const std::string& Shown(unsigned char lead, unsigned char trail) {
  static std::string known[65536];
  // A separate flag is needed because an empty string is itself a valid answer: no such character.
  static bool worked_out[65536];
  // The pair 81 48 has index 0x8148, so 65536 entries cover every pair.
  size_t pair = static_cast<size_t>(lead) << 8 | trail;
  if (!worked_out[pair]) {
    worked_out[pair] = true;
    known[pair] = RoundTrip(lead, trail);
  }
  return known[pair];
}

std::string Difference(int row, int column, const std::string& seen, const std::string& drawn) {
  return "row " + std::to_string(row) + ", column " + std::to_string(column) + ": sent '" + seen +
         "', drawn '" + drawn + "'";
}

}  // namespace

// Stops at the first cell that differs, going row by row, and looks at the cursor only when all
// compared cells agree.
std::string CompareWithMemoryConsole(const TerminalRenderer& r, bool cursor) {
  const MemoryConsole& m = memory_console;
  const int width = r.width < kMemoryColumns ? r.width : kMemoryColumns;
  for (int row = 0; row < r.rows && row < m.rows; ++row) {
    const std::string* seen = &r.cells[static_cast<size_t>(row * r.width)];
    for (int c = 0; c < width; ++c) {
      const MemoryCell& cell = m.cells[row][c];
      if (cell.kind == kCellNarrow) {
        std::string drawn = Narrow(cell.bytes[0]);
        if (seen[c] != drawn) return Difference(row, c, seen[c], drawn);
      } else if (cell.kind == kCellContinuation) {
        // The right half of a wide character must be empty here too; a blank would mean that the
        // character was broken or never sent.
        if (!seen[c].empty()) return Difference(row, c, seen[c], "");
      } else {
        // A pair that is not in the code page shows as a full-width question mark.
        const std::string& shown = Shown(cell.bytes[0], cell.bytes[1]);
        const std::string& drawn = shown.empty() ? kPlaceholder : shown;
        if (seen[c] != drawn) return Difference(row, c, seen[c], drawn);
        // Shown one cell wide, its second cell is a blank of its own.
        if (r.ambiguous_cells == 1 && !shown.empty() &&
            !SjisPairIsWide(cell.bytes[0], cell.bytes[1]) && c + 1 < width) {
          if (seen[c + 1] != " ") return Difference(row, c + 1, seen[c + 1], " ");
          // Passes over the continuation cell, which would otherwise be expected to be empty
          // rather than blank.
          ++c;
        }
      }
    }
  }
  if (cursor && (r.x != m.cursor.column || r.y != m.cursor.row))
    return "the cursor: sent " + std::to_string(r.x) + "," + std::to_string(r.y) + ", drawn " +
           std::to_string(m.cursor.column) + "," + std::to_string(m.cursor.row);
  return "";
}
