/*
 * Draws the battle's menu, enemy view and name banner on a console kept in memory and compares the
 * result with pictures put together by hand. Menu, PutFrame and PutBanner build the expected parts
 * at their resting places; the tests then check the cursor, the sleeps and the write counts as
 * well. The drawing code reads and moves globals such as menu_x, view_x, enemies and
 * current_piece, which outlive a test, so each test sets what it depends on or puts back what it
 * changed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/status.h"
#include "flow/battle.h"
#include "platform/memory/memory_console.h"
#include "screen/command_menu.h"
#include "screen/enemy_view.h"
#include "support.h"

namespace {

// Full-width characters take two columns, so the top and bottom lines are 12 columns wide and the
// middle line is 14.
const char kTop[] = "＿＿＿＿＿＿";
const char kMiddle[] = "／          ／";
const char kBottom[] = "￣￣￣￣￣￣";

// Box k takes rows 3k to 3k + 2 and stands two columns left of the box above it. A label starts
// one column right of its box's top line: for k = 1 the top is at 7, row 3, and the label at 8,
// row 4.
Picture Menu(bool labels) {
  Picture p(20);
  const int top[4] = {9, 7, 5, 3};
  for (int k = 0; k < 4; ++k) {
    p.Put(top[k], 3 * k, kTop)
        .Put(top[k] - 2, 3 * k + 1, kMiddle)
        .Put(top[k] - 2, 3 * k + 2, kBottom);
  }
  if (labels)
    p.Put(10, 1, "たたかう").Put(8, 4, "ぼうぎょ").Put(6, 7, "アイテム").Put(4, 10, "にげる");
  return p;
}

void PutFrame(Picture& p) {
  p.Put(23, 0, " ___Enemy View_________");
  for (int r = 1; r <= 5; ++r) p.Put(23, r, "|                      |");
  p.Put(23, 6, " ￣￣￣￣￣￣￣￣￣￣￣");
}

// The banner at rest; after a slide-in, the last eraser's ideographic blanks
// still stand past the middle and bottom lines' ends.
void PutBanner(Picture& p, int column, const std::string& name, bool slid) {
  // The blanks go in first, so that the banner's lines cover all but their ends: columns 46 to 50
  // on row 9 and 44 to 46 on row 10.
  if (slid) p.Put(27, 9, "　　　　　　　　　　　　").Put(27, 10, "　　　　　　　　　　");
  p.Put(26, 8, "＿＿＿＿＿＿＿＿＿＿").Put(24, 9, "／　　　　  　　　　／");
  if (column >= 0) p.Put(column, 9, name);
  p.Put(24, 10, "￣￣￣￣￣￣￣￣￣￣");
}

// Serves for any piece, not just the Pawn. Fields not given stay zero, and a name or glyph too
// long for its field is cut.
EnemyStatus Pawn(const char* name, int layout, const char* glyph, int group) {
  EnemyStatus e{};
  snprintf(e.name, sizeof e.name, "%s", name);
  snprintf(e.glyph, sizeof e.glyph, "%s", glyph);
  e.name_layout = static_cast<uint16_t>(layout);
  e.group_size = static_cast<int16_t>(group);
  return e;
}

TEST(CommandMenu, SlidesInToTheFinishedMenuThenTheLabels) {
  UseMemoryConsole(20);
  SlideInCommandBoxes();
  ExpectScreen(Menu(false), 20);
  EXPECT_EQ(menu_x, 1);
  // The last box's bottom line starts at column 1 and is 12 wide, so the cursor ends at 13.
  EXPECT_EQ(memory_console.cursor.column, 13);
  EXPECT_EQ(memory_console.cursor.row, 11);
  EXPECT_EQ(memory_console.sleeps, 100);
  EXPECT_EQ(memory_console.slept_ms, 100);

  DrawCommandLabels();
  ExpectScreen(Menu(true), 20);
  EXPECT_EQ(memory_console.cursor.column, 2);
  EXPECT_EQ(memory_console.cursor.row, 13);
  // The console's count runs on from the slide-in, so the labels account for the 400 ms.
  EXPECT_EQ(memory_console.slept_ms, 100 + 400);

  // Again: the same boxes, and the labels are gone under the middle lines.
  SlideInCommandBoxes();
  ExpectScreen(Menu(false), 20);
  EXPECT_EQ(menu_x, 1);
}

TEST(CommandMenu, EachEraseBlanksWhatItsFrameDrew) {
  for (int16_t box = 1; box <= 4; ++box) {
    for (int16_t x : {49, 23, 3}) {
      UseMemoryConsole(20);
      menu_x = x;
      DrawCommandBox(box);
      // Without this check, a box that drew nothing would pass the erase check below.
      EXPECT_FALSE(ScreenBlank()) << box << " at " << x;
      EraseCommandBox(box);
      EXPECT_TRUE(ScreenBlank()) << box << " at " << x;
    }
  }
  // Back to the resting place the slide-in leaves, since the global outlives this test.
  menu_x = 1;
}

TEST(EnemyView, GroupPatternsForEveryCount) {
  struct Case {
    int count;
    // The glyph drawn last must stand last in its list, because the cursor check below reads the
    // back of it. Counts below 1 or above 7 draw no glyph.
    std::vector<std::pair<int, int>> glyphs;  // absolute (column, row)
  } cases[] = {
      {-1, {}},
      {0, {}},
      {1, {{34, 3}}},
      {2, {{32, 3}, {36, 3}}},
      {3, {{32, 2}, {36, 2}, {34, 4}}},
      {4, {{32, 2}, {36, 2}, {32, 4}, {36, 4}}},
      {5, {{31, 2}, {37, 2}, {34, 3}, {31, 4}, {37, 4}}},
      {6, {{30, 2}, {34, 2}, {38, 2}, {30, 4}, {34, 4}, {38, 4}}},
      {7, {{28, 2}, {32, 2}, {36, 2}, {40, 2}, {30, 4}, {34, 4}, {38, 4}}},
      {8, {}},
  };
  // The group size here is 0, so the patterns can come only from the count passed to
  // DrawEnemyGroup.
  EnemyStatus pawn = Pawn("ポーン", 1, "兵", 0);
  for (const Case& c : cases) {
    UseMemoryConsole(12);
    DrawEnemyViewFrame();
    EXPECT_EQ(memory_console.cursor.column, 46);
    EXPECT_EQ(memory_console.cursor.row, 6);
    DrawEnemyGroup(pawn, static_cast<int16_t>(c.count));
    Picture p(12);
    PutFrame(p);
    for (auto [column, row] : c.glyphs) p.Put(column, row, "兵");
    ExpectScreen(p, 12);
    if (!c.glyphs.empty()) {  // just after the last line written
      // For a count of 3 the last glyph is at column 34, row 4, and the cursor ends at 36 on that
      // row.
      EXPECT_EQ(memory_console.cursor.column, c.glyphs.back().first + 2) << c.count;
      EXPECT_EQ(memory_console.cursor.row, c.glyphs.back().second) << c.count;
    }
  }
}

TEST(EnemyView, TheNameStandsWhereItsLayoutSays) {
  struct Case {
    int layout;
    int column;  // -1: no name
  } cases[] = {{1, 32}, {2, 32}, {4, 32}, {6, 32}, {5, 31}, {3, 30}, {0, -1}, {7, -1}, {65535, -1}};
  // The columns centre each name on column 35: three full-width characters start at 32, four at 31
  // and five at 30. A layout outside 1 to 6 leaves the banner without a name.
  for (const Case& c : cases) {
    UseMemoryConsole(12);
    EnemyStatus pawn = Pawn("ポーン", c.layout, "兵", 1);
    DrawNameBanner(pawn);
    Picture p(12);
    PutBanner(p, c.column, "ポーン", false);
    ExpectScreen(p, 12);
  }
}

TEST(EnemyView, BannerAndLabelSlideInToRest) {
  UseMemoryConsole(12);
  enemies[kPawn] = Pawn("ポーン大将", 3, "兵", 1);
  ShowTargetSelection();
  // The cursor rests one column left of the label, not after its end.
  EXPECT_EQ(memory_console.cursor.column, 21);
  EXPECT_EQ(memory_console.cursor.row, 7);
  SlideInNameBanner();
  EXPECT_EQ(view_x, 23);
  EXPECT_EQ(memory_console.cursor.column, 44);
  EXPECT_EQ(memory_console.cursor.row, 10);
  Picture p(12);
  p.Put(22, 7, "＜　対　象　の　選　択　＞");
  PutBanner(p, 30, "ポーン大将", true);
  ExpectScreen(p, 12);
  // The count covers both slide-ins, the label's and the banner's.
  EXPECT_EQ(memory_console.sleeps, 20);

  SlideInNameBanner();  // a second time ends the same
  ExpectScreen(p, 12);
  EXPECT_EQ(view_x, 23);
}

TEST(EnemyView, AnyPiecesBannerSlidesInWithTheFramesOfThePawns) {
  struct Case {
    const char* name;
    int layout;
    int column;  // where the name rests
  } cases[] = {{"ポーン", 1, 32}, {"ナイト", 2, 32},   {"ビショップ", 3, 30},
               {"ルーク", 4, 32}, {"クイーン", 5, 31}, {"キング", 6, 32}};
  for (const Case& c : cases) {
    // The Pawn's slide-in with this name, then the same piece's on its own.
    UseMemoryConsole(12);
    enemies[kPawn] = Pawn(c.name, c.layout, "兵", 1);
    SlideInNameBanner();
    const std::string pawns = ScreenText();
    // Both results are saved now, before the console starts afresh for the second slide-in.
    // Comparing placements also catches a slide that reaches the same final screen by a different
    // number of cursor moves.
    const int pawn_placements = memory_console.placements;

    UseMemoryConsole(12);
    // The Pawn gets its own name back, so for the other five names a banner that read this entry
    // instead of its argument would show the wrong one.
    enemies[kPawn] = Pawn("ポーン", 1, "兵", 1);
    EnemyStatus piece = Pawn(c.name, c.layout, "騎", 1);
    SlideInBanner(piece);
    Picture p(12);
    PutBanner(p, c.column, c.name, true);
    ExpectScreen(p, 12);
    EXPECT_EQ(ScreenText(), pawns) << c.name;
    EXPECT_EQ(memory_console.placements, pawn_placements) << c.name;
    EXPECT_EQ(memory_console.sleeps, 10);
    EXPECT_EQ(view_x, 23);
    EXPECT_EQ(memory_console.cursor.column, 44);
    EXPECT_EQ(memory_console.cursor.row, 10);
  }
}

TEST(EnemyView, ANameWiderThanTheEraserLeavesItsOverhang) {
  UseMemoryConsole(12);
  enemies[kPawn] = Pawn("ABCDEFGHIJKLMNOPQRS", 1, "兵", 1);  // 19 columns at + 9
  SlideInNameBanner();
  Picture p(12);
  PutBanner(p, 32, "ABCDEFGHIJKLMNOPQRS", true);
  // At rest the name covers columns 32 to 50. One step earlier it reached 51, while that frame's
  // eraser stopped at 50, so its S stayed; the eight frames before left theirs at 52 to 59.
  p.Put(51, 9, "SSSSSSSSS");  // the last column of the nine erased frames
  ExpectScreen(p, 12);
}

TEST(BattleScreen, StandsWholeBeforeTheFirstTurn) {
  UseMemoryConsole(25);
  enemies[kPawn] = Pawn("ポーン", 1, "兵", 3);
  DrawBattleScreen();
  Picture p = Menu(true);
  PutFrame(p);
  p.Put(32, 2, "兵  兵").Put(34, 4, "兵");
  p.Put(22, 7, "＜　対　象　の　選　択　＞");
  PutBanner(p, 32, "ポーン", true);
  ExpectScreen(p, 20);
  EXPECT_EQ(memory_console.screens_begun, 1);
  EXPECT_EQ(memory_console.cursor.column, 44);
  EXPECT_EQ(memory_console.cursor.row, 10);
  // The first label frames' blanks ran past column 79 onto row 8.
  EXPECT_GT(memory_console.cells[8][2].writes, 0);
  // Box 3's bottom line starts at this column, so a single write shows that the blanks on this row
  // stopped at column 2.
  EXPECT_EQ(memory_console.cells[8][3].writes, 1);  // box 3's bottom line only
  // The boxes take 100 ms and the labels 400, as the menu test finds, which leaves 20 ms for the
  // other slide-ins.
  EXPECT_EQ(memory_console.slept_ms, 520);
}

TEST(BattleScreen, ShowsThePieceInTheBattle) {
  UseMemoryConsole(25);
  enemies[kPawn] = Pawn("ポーン", 1, "兵", 3);
  enemies[kRook] = Pawn("ルーク", 4, "城", 1);
  // The Pawn's entry differs in name, glyph and group size, so drawing it instead of the Rook
  // would change the screen.
  current_piece = kRook;
  DrawBattleScreen();
  current_piece = kPawn;
  Picture p = Menu(true);
  PutFrame(p);
  p.Put(34, 3, "城");
  p.Put(22, 7, "＜　対　象　の　選　択　＞");
  PutBanner(p, 32, "ルーク", true);
  ExpectScreen(p, 20);
  EXPECT_EQ(memory_console.cursor.column, 44);
  EXPECT_EQ(memory_console.cursor.row, 10);
}

}  // namespace
