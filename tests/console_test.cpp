#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "platform/cursor.h"
#include "platform/encoder.h"
#include "platform/memory/memory_console.h"
#include "platform/widths.h"
#include "screen/writer.h"
#include "support.h"

namespace {

TEST(Writer, NegativePlacementsAreRejectedAndLeaveTheCursor) {
  UseMemoryConsole(10);
  EXPECT_EQ(PlaceCursor(5, 3), 1);
  EXPECT_EQ(PlaceCursor(-2, 0), 0);
  EXPECT_EQ(PlaceCursor(0, -1), 0);
  EXPECT_EQ(memory_console.cursor.column, 5);
  EXPECT_EQ(memory_console.cursor.row, 3);
  WriteFormatted("%s%d", "ab", 12);
  WriteLine("あ");
  EXPECT_EQ(RowText(3), "     ab12あ");
  EXPECT_EQ(memory_console.cursor.column, 0);
  EXPECT_EQ(memory_console.cursor.row, 4);
}

TEST(MemoryConsole, WideCharactersTakeTwoCellsAndWrapAtTheEdge) {
  UseMemoryConsole(3);
  PlaceCursor(78, 0);
  WriteFormatted("あい");  // あ fills 78-79, い goes to the next row
  EXPECT_EQ(TextAt(78, 0, 2), "あ");
  EXPECT_EQ(TextAt(0, 1, 2), "い");
  EXPECT_EQ(memory_console.cursor.column, 2);
  PlaceCursor(79, 1);
  WriteFormatted("う");  // one column left: a blank, then the next row
  EXPECT_EQ(TextAt(79, 1, 1), " ");
  EXPECT_EQ(TextAt(0, 2, 2), "う");
  // Overwriting half of a wide character blanks its other half.
  PlaceCursor(1, 2);
  WriteFormatted("x");
  EXPECT_EQ(TextAt(0, 2, 3), " x ");
  // A line break at the bottom scrolls.
  PlaceCursor(0, 2);
  WriteFormatted("\nlast");
  EXPECT_EQ(memory_console.scrolls, 1);
  EXPECT_EQ(RowText(0), "い");
  EXPECT_EQ(RowText(1), " x");
  EXPECT_EQ(RowText(2), "last");
}

TEST(MemoryConsole, ALeadByteAndItsTrailWrittenApartJoin) {
  UseMemoryConsole(3);
  PlaceCursor(10, 1);
  WriteFormatted("%c", 0x82);
  PlaceCursor(11, 1);
  WriteFormatted("%c", 0xA0);
  EXPECT_EQ(TextAt(10, 1, 2), "あ");
  PlaceCursor(20, 1);
  WriteFormatted("%c", 0x82);
  PlaceCursor(25, 1);
  WriteFormatted("%c", 0xA0);
  EXPECT_EQ(TextAt(20, 1, 1), "\x82");  // no join: not the next column
  EXPECT_EQ(memory_console.cells[1][20].kind, kCellNarrow);
  // A byte that could be a trail, at column 0 of the row of an old lone lead.
  PlaceCursor(0, 1);
  WriteFormatted("@");
  EXPECT_EQ(TextAt(0, 1, 1), "@");
  EXPECT_EQ(TextAt(20, 1, 1), "\x82");
}

TEST(ConsoleSeamDeathTest, ABackEndWithAMemberLeftOutIsRefusedByName) {
  static ConsoleBackend partial;
  partial = MemoryBackend();
  partial.repaint_wanted = nullptr;
  EXPECT_DEATH(UseConsoleBackend(&partial), "the console back end has no repaint_wanted");
}

// The way out's rule, as every back end takes it: where the cursor and the
// lowest row drawn stand after a run of writes and placements ("@c,r"
// places, "*" empties the screen, "?" loses the cursor's place; anything
// else is written), on a screen of 80 x 25.
void NoteLowest(void* context, const CursorPiece& piece) {
  int* lowest = static_cast<int*>(context);
  *lowest = CursorLowestDrawn(*lowest, piece);
}

TEST(CursorWayOut, TheCursorEndsAtTheStartOfARowBelowEverythingDrawn) {
  struct Case {
    std::vector<std::string> steps;
    CursorWayOut way;
    const char* what;
  } cases[] = {
      {{}, kWayOutStay, "nothing drawn, the cursor home"},
      {{"@0,3"}, kWayOutStay, "nothing drawn, the cursor at the start of a row"},
      {{"@5,3"}, kWayOutNextRow, "nothing drawn, the cursor inside a row"},
      {{"?"}, kWayOutNextRow, "nothing drawn, the cursor's place lost"},
      {{"@5,10", "ab", "@2,4"}, kWayOutBelowLowest, "up on a map: below its lowest row"},
      {{"@0,18", "#", "@0,18"}, kWayOutBelowLowest, "at the start of the lowest row drawn"},
      {{"@0,18", "#####", "@2,17", "兵\n"},
       kWayOutBelowLowest,
       "a piece stepped on the row above the map's last: the cursor on that last row"},
      {{"@5,10", "ab\n"}, kWayOutStay, "a line that ended with its break"},
      {{"@5,10", "ab\n", "@0,3"}, kWayOutBelowLowest, "at the start of a row that is not below"},
      {{"@0,18", "#", "?"}, kWayOutBelowLowest, "a map drawn, the cursor's place lost"},
      {{"@70,2", std::string(12, 'x')}, kWayOutBelowLowest, "a write that wrapped onto a row"},
      {{"@70,2", std::string(10, 'x')}, kWayOutStay, "a write that filled its row to the edge"},
      {{"@1,24", "x"}, kWayOutBelowLowest, "on the last row: the break scrolls"},
      {{"@1,24", "x\n"}, kWayOutStay, "the last row's break scrolled it up already"},
      {{"@0,24", "x\ny"}, kWayOutBelowLowest, "a line on the last row after a scroll"},
      {{"@5,10", "ab", "*"}, kWayOutStay, "the screen emptied: nothing drawn"},
  };
  for (const Case& c : cases) {
    CursorModel m;
    CursorReset(&m, 80, 25);
    int lowest = -1;
    bool lost = false;
    for (const std::string& step : c.steps) {
      lost = step == "?";
      if (step == "*") {
        CursorHome(&m);
        lowest = -1;
      } else if (step[0] == '@') {
        int column = 0, row = 0;
        sscanf(step.c_str(), "@%d,%d", &column, &row);
        CursorPlace(&m, column, row);
      } else if (!lost) {
        CursorWrite(&m, reinterpret_cast<const unsigned char*>(step.data()),
                    static_cast<int>(step.size()), NoteLowest, &lowest);
      }
    }
    const CursorWayOut way =
        lost ? CursorWayOutFrom(-1, -1, lowest) : CursorWayOutFrom(m.column, m.row, lowest);
    EXPECT_EQ(static_cast<int>(way), static_cast<int>(c.way)) << c.what;
    if (lost) continue;
    // Done as it says, it leaves the cursor at the start of a row below.
    if (way == kWayOutBelowLowest) CursorPlace(&m, 0, lowest);
    if (way != kWayOutStay)
      CursorWrite(&m, reinterpret_cast<const unsigned char*>("\n"), 1, NoteLowest, &lowest);
    EXPECT_EQ(m.column, 0) << c.what;
    EXPECT_GT(m.row, lowest) << c.what;
  }
}

}  // namespace
