// A small terminal, independent of the game's cursor model, for checking
// what the terminal encoder sends: it renders the bytes as a terminal set
// to show ambiguous-width characters wide renders them (absolute and column
// placements, erasing cells, clearing, the cursor's modes ignored, a line
// feed that also returns as the terminal's output processing makes it, a
// wrap that waits after the last column, scrolling at the bottom), and
// compares its cells with the in-memory console's.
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
// holds (of its first width columns and rows rows, the cursor included),
// as the terminal encoder would show it (a byte that is no whole printable
// character as '?'); else the first difference, in words.
std::string CompareWithMemoryConsole(const TerminalRenderer& r);
