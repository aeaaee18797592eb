#include <gtest/gtest.h>

#include <string>

#include "common/sjis.h"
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

}  // namespace
