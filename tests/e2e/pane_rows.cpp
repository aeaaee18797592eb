// What a terminal showed, from a recording of the bytes a program sent it
// (tmux's pipe-pane), rendered afterwards by the tests' own small terminal:
// so a check can see a picture that stood only for a moment, which reading
// the live pane back would have to catch in time.
//   pane_rows COLUMNS ROWS [ROW] < recording
// With ROW (from 0), each text that row came to show, in order, one a line,
// a text repeated only when something else stood between. Without it, every
// row of the last picture. UTF-8 out, trailing blanks cut; an
// ambiguous-width character takes one cell, as in tmux.
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>

#include <iostream>
#include <iterator>
#include <string>

#include "../terminal_renderer.h"

namespace {

std::string ToUtf8(const std::string& sjis) {
  static iconv_t to_utf8 = iconv_open("UTF-8", "CP932");
  std::string out;
  for (size_t i = 0; i < sjis.size();) {
    unsigned char b = static_cast<unsigned char>(sjis[i]);
    size_t n = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
    std::string piece = sjis.substr(i, n);
    char buffer[8];
    char* src = &piece[0];
    char* dst = buffer;
    size_t src_left = piece.size(), dst_left = sizeof buffer;
    iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
    if (iconv(to_utf8, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1))
      out += '?';  // a broken half or a placeholder of the renderer
    else
      out.append(buffer, static_cast<size_t>(dst - buffer));
    i += n;
  }
  return out;
}

// The length of the piece of input at i that the renderer takes as one:
// an escape sequence to its final byte, a UTF-8 character, or one byte.
size_t PieceAt(const std::string& bytes, size_t i) {
  unsigned char b = static_cast<unsigned char>(bytes[i]);
  if (b == 0x1B) {
    size_t j = i + 2;
    while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
    return j + 1 - i;
  }
  if (b < 0x80) return 1;
  return b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: pane_rows COLUMNS ROWS [ROW] < recording\n");
    return 2;
  }
  const int columns = atoi(argv[1]);
  const int rows = atoi(argv[2]);
  const int row = argc == 4 ? atoi(argv[3]) : -1;
  if (columns < 1 || rows < 1 || row >= rows) {
    fprintf(stderr, "pane_rows: no such size or row\n");
    return 2;
  }
  std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  TerminalRenderer terminal(columns, rows);
  terminal.ambiguous_cells = 1;
  std::string shown = terminal.Row(row < 0 ? 0 : row);
  if (row >= 0) std::cout << ToUtf8(shown) << '\n';
  for (size_t i = 0; i < bytes.size();) {
    size_t n = PieceAt(bytes, i);
    if (i + n > bytes.size()) break;  // cut off at the end of the recording
    terminal.Feed(bytes.substr(i, n));
    i += n;
    if (row < 0) continue;
    std::string now = terminal.Row(row);
    if (now != shown) {
      shown = now;
      std::cout << ToUtf8(shown) << '\n';
    }
  }
  if (row < 0)
    for (int r = 0; r < rows; ++r) std::cout << ToUtf8(terminal.Row(r)) << '\n';
  return 0;
}
