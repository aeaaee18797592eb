// A small terminal, independent of the game's cursor model, for checking
// what the terminal encoder sends: it renders the bytes as a terminal does
// (absolute, column, row and relative moves, backspace, erasing cells and
// the rest of a row, clearing; the cursor's modes and a request of the
// cursor's place ignored; a line feed that also returns as the terminal's
// output processing makes it, unless told that it does not; a wrap that waits after the last
// column; scrolling at the bottom), showing ambiguous-width characters two cells wide or, when
// told, one; and compares its cells with the in-memory console's.
#pragma once

#include <iconv.h>

#include <string>
#include <vector>

// What the renderer shows for the half of a wide character whose other half was erased.
constexpr const char* kBrokenHalf = "\x02";

struct TerminalRenderer {
  int width;
  int rows;
  std::vector<std::string> cells;  // per cell its Shift_JIS bytes; "" continues a wide one
  int x = 0, y = 0;
  bool pending_wrap = false;
  int ambiguous_cells = 2;        // the cells an ambiguous-width character takes
  bool line_feed_returns = true;  // a line feed returns too (the output processing's ONLCR)
  iconv_t to_sjis;

  TerminalRenderer(int columns, int screen_rows);
  ~TerminalRenderer();
  TerminalRenderer(const TerminalRenderer&) = delete;
  TerminalRenderer& operator=(const TerminalRenderer&) = delete;

  void Feed(const std::string& bytes);
  // A row's cells as text, trailing blanks cut.
  std::string Row(int row) const;

  std::string& At(int column, int row);
  void LineFeed();
  void Put(const std::string& sjis);
  void Control(const std::string& params, char final_byte);
};

// Empty when every cell the renderer shows is what the in-memory console
// holds (of its first width columns and rows rows, and the cursor unless
// told not to), as the terminal encoder would show it (a byte that is no
// whole printable character as '?'; an ambiguous-width character on a
// terminal that shows it one cell wide followed by a blank); else the
// first difference, in words.
std::string CompareWithMemoryConsole(const TerminalRenderer& r, bool cursor = true);
