#include "screen/wipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "field/map.h"
#include "platform/memory/memory_console.h"
#include "screen/writer.h"
#include "support.h"

namespace {

bool InArea(int row, int column) { return row <= 18 && column <= 53; }

TEST(Wipes, RunLengthsInDoublePrecision) {
  const int expected[19] = {1, 2, 4, 5, 7, 8, 9, 11, 12, 14, 15, 17, 18, 19, 21, 22, 24, 25, 27};
  for (int n = 1; n <= 19; ++n) {
    EXPECT_EQ(WipeCount(n, kFieldRows, kFieldColumns), expected[n - 1]) << n;
    EXPECT_EQ(WipeCount(n, kFieldRows, kFieldColumns), 27 * n / 19) << n;
  }
}

TEST(Wipes, WipeInCoversExactlyTheAreaWithSquares) {
  UseMemoryConsole(25);
  WipeIn(kFieldRows, kFieldColumns);
  const int overlapping[] = {0, 2, 4, 7, 9, 11, 14, 16, 18};
  for (int row = 0; row < 25; ++row) {
    int twice = 0;
    for (int column = 0; column < kMemoryColumns; ++column) {
      const MemoryCell& cell = memory_console.cells[row][column];
      if (!InArea(row, column)) {
        EXPECT_EQ(cell.writes, 0) << row << "," << column;
        continue;
      }
      EXPECT_EQ(cell.kind, column % 2 == 0 ? kCellWide : kCellContinuation) << row << "," << column;
      if (cell.kind == kCellWide) {
        EXPECT_EQ(TextAt(column, row, 2), "■");
      }
      twice += cell.writes == 2;
      EXPECT_LE(cell.writes, 2);
    }
    bool overlaps =
        std::find(std::begin(overlapping), std::end(overlapping), row) != std::end(overlapping);
    EXPECT_EQ(twice, overlaps ? 2 : 0) << "row " << row;  // one square: two cells
  }
  EXPECT_EQ(memory_console.cursor.column, 2);  // the move to column -2 was rejected
  EXPECT_EQ(memory_console.cursor.row, 0);
  EXPECT_EQ(memory_console.sleeps, 19);
  EXPECT_EQ(memory_console.slept_ms, 19 * 30);
}

// The area is the caller's: a smaller one is covered and cleared alone,
// in as many steps as it has rows.
TEST(Wipes, AnAreaOfAnySizeIsCoveredAndClearedAlone) {
  struct Case {
    int rows, columns;
  } cases[] = {{5, 10}, {3, 40}, {kFieldRows, kFieldColumns}};
  for (const Case& c : cases) {
    UseMemoryConsole(25);
    WipeIn(c.rows, c.columns);
    EXPECT_EQ(memory_console.sleeps, c.rows);
    std::string squares;
    for (int k = 0; k < c.columns / 2; ++k) squares += "■";
    for (int row = 0; row < 25; ++row)
      EXPECT_EQ(RowText(row), row < c.rows ? squares : "")
          << c.rows << "x" << c.columns << ", row " << row;
    WipeOut(c.rows, c.columns);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(RowText(row), "") << c.rows << "x" << c.columns;
  }
}

TEST(Wipes, WipeOutLeavesOnlyBlanks) {
  UseMemoryConsole(25);
  for (auto& line : memory_console.cells)  // something everywhere first
    for (MemoryCell& cell : line) cell.bytes[0] = 'x';
  WipeOut(kFieldRows, kFieldColumns);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < kMemoryColumns; ++column) {
      const MemoryCell& cell = memory_console.cells[row][column];
      EXPECT_EQ(cell.bytes[0], InArea(row, column) ? ' ' : 'x') << row << "," << column;
      EXPECT_EQ(cell.writes > 0, InArea(row, column)) << row << "," << column;
    }
  EXPECT_EQ(memory_console.cursor.column, 50);
  EXPECT_EQ(memory_console.cursor.row, 0);
  EXPECT_EQ(memory_console.sleeps, 19);
}

// The screen as it stands at each pause, rows 0, 1 and 18.
std::vector<std::string> at_pause;
void SnapshotSleep(int ms) {
  MemoryBackend().sleep_ms(ms);
  at_pause.push_back(RowText(0) + "|" + RowText(1) + "|" + RowText(18));
}

TEST(Wipes, StepsRunAlongTheDiagonals) {
  static ConsoleBackend snapshots;
  UseMemoryConsole(25);
  snapshots = MemoryBackend();
  snapshots.sleep_ms = SnapshotSleep;
  UseConsoleBackend(&snapshots);
  at_pause.clear();
  WipeIn(kFieldRows, kFieldColumns);
  ASSERT_EQ(at_pause.size(), 19u);
  // Step 1: one square at the left of row 0, one at the right end of row 18.
  EXPECT_EQ(at_pause[0], "■||" + std::string(52, ' ') + "■");
  // Step 2: two squares on row 1 from the left, two on row 17 from the right.
  EXPECT_EQ(at_pause[1], "■|■■|" + std::string(52, ' ') + "■");
  at_pause.clear();
  WipeOut(kFieldRows, kFieldColumns);
  std::string full;
  for (int i = 0; i < 27; ++i) full += "■";
  // Step 1 clears row 0 from the left and row 18 from the right, entirely.
  EXPECT_EQ(at_pause[0], "|" + full + "|");
  // Row 1 loses 25 squares from the left at step 2; its last 2 go at step 18.
  EXPECT_EQ(at_pause[1], "|" + std::string(50, ' ') + "■■|");
  EXPECT_EQ(at_pause[17], "||");
  EXPECT_EQ(at_pause[0].substr(1, 54), full);
  EXPECT_EQ(at_pause[18], "||");
}

// What the row callback saw at each call: the row, the pauses before it, and
// whether the row's right run already stood (its square at column 52) and
// nothing beyond the area had been written on it.
struct Covered {
  int row, pauses;
  bool right_run_drawn;
};
std::vector<Covered> covered;
void NoteCovered(int row) {
  covered.push_back({row, memory_console.sleeps, TextAt(52, row, 2) == "■"});
}

TEST(Wipes, WipeInTellsEachRowOnceItsRightRunStandsInTheSameStep) {
  UseMemoryConsole(25);
  covered.clear();
  WipeIn(kFieldRows, kFieldColumns, NoteCovered);
  ASSERT_EQ(covered.size(), 19u);
  for (int i = 0; i < 19; ++i) {
    EXPECT_EQ(covered[i].row, 18 - i) << i;  // bottom row first, as the right runs go
    EXPECT_EQ(covered[i].pauses, i) << i;    // before the step's pause
    EXPECT_TRUE(covered[i].right_run_drawn) << i;
  }
  EXPECT_EQ(memory_console.sleeps, 19);
}

}  // namespace
