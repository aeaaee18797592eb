#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/status.h"
#include "field/map.h"
#include "field/movement.h"
#include "field/pursuit.h"
#include "field/start.h"
#include "platform/memory/memory_console.h"
#include "screen/writer.h"
#include "support.h"

namespace {

// 19 lines of 53 bytes: row 0, column 0, column 52 and row 18 walls.
std::string BoxMap(const char* line_end = "\n") {
  std::string map;
  for (int row = 0; row < 19; ++row) {
    std::string line =
        row == 0 || row == 18 ? std::string(53, '#') : "#" + std::string(51, ' ') + "#";
    map += line + line_end;
  }
  return map;
}

void SetCell(std::string& map, int column, int row, char c) { map[row * 54 + column] = c; }

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseMemoryConsole(25);
    hero = HeroStatus{};
    enemies[kPawn] = EnemyStatus{};
    snprintf(enemies[kPawn].glyph, sizeof enemies[kPawn].glyph, "兵");
  }
  void Load(const std::string& bytes) {
    dir.Write("map.txt", bytes);
    LoadFieldMap("map.txt");
  }
  ScratchDir dir;
};

TEST_F(FieldTest, LoadsLfAndCrLfAlikeAndCountsEveryCharacter) {
  Load(BoxMap("\r\n"));
  int32_t crlf[kFieldRows][kFieldColumns];
  memcpy(crlf, FieldMap, sizeof crlf);
  Load(BoxMap());
  EXPECT_EQ(memcmp(crlf, FieldMap, sizeof crlf), 0);
  EXPECT_EQ(FieldMap[0][0], '#');
  EXPECT_EQ(FieldMap[5][1], 0);  // a space is open
  EXPECT_EQ(FieldMap[5][52], '#');
  for (int row = 0; row < kFieldRows; ++row) EXPECT_EQ(FieldMap[row][53], 10) << row;

  // The last line without its line break: -1 in its place.
  std::string map = BoxMap();
  map.pop_back();
  Load(map);
  EXPECT_EQ(FieldMap[18][53], -1);
  EXPECT_EQ(FieldMap[18][52], '#');
}

TEST_F(FieldTest, ShortLongAndWideFiles) {
  Load("");
  for (auto& row : FieldMap)
    for (int32_t cell : row) EXPECT_EQ(cell, -1);

  // Lines of 54 characters skew: row 1 begins with the first line's break.
  std::string skewed;
  for (int row = 0; row < 19; ++row) skewed += std::string(54, 'a' + row % 26) + "\n";
  Load(skewed);
  EXPECT_EQ(FieldMap[0][53], 'a');
  EXPECT_EQ(FieldMap[1][0], 10);
  EXPECT_EQ(FieldMap[1][1], 'b');
  EXPECT_EQ(FieldMap[2][1], 10);

  // A full-width character is two walls holding its bytes; NUL is open.
  std::string wide = "木　";
  wide += '\0';
  wide += "x";
  Load(wide);
  EXPECT_EQ(FieldMap[0][0], 0x96);
  EXPECT_EQ(FieldMap[0][1], 0xD8);
  EXPECT_EQ(FieldMap[0][2], 0x81);
  EXPECT_EQ(FieldMap[0][3], 0x40);
  EXPECT_EQ(FieldMap[0][4], 0);
  EXPECT_EQ(FieldMap[0][5], 'x');
  EXPECT_EQ(FieldMap[0][6], -1);  // a second load replaced every cell
}

TEST_F(FieldTest, AMapThatCannotBeReadEndsWithStatusMinusOneSayingWhich) {
  EXPECT_EXIT(
      LoadFieldMap("no_such_map.txt"), ::testing::ExitedWithCode(kExitStatusMinusOne),
      "^cannot read no_such_map.txt in \\S+, \\S+ nor in \\S+: No such file or directory\n$");
  MakeFolder("a_folder");
  EXPECT_EXIT(LoadFieldMap("a_folder"), ::testing::ExitedWithCode(kExitStatusMinusOne),
              "^cannot read a_folder in \\S+: Is a directory\n$");
  EXPECT_EQ(memory_console.placements + memory_console.bytes_written, 0);
}

TEST_F(FieldTest, DrawingWritesEachWallByteAtItsPlace) {
  for (auto& row : FieldMap)
    for (int32_t& cell : row) cell = 0;
  DrawFieldMap();
  EXPECT_TRUE(ScreenBlank());
  EXPECT_EQ(memory_console.bytes_written, 0);
  EXPECT_EQ(memory_console.placements, 1026);
  EXPECT_EQ(memory_console.cursor.column, 53);
  EXPECT_EQ(memory_console.cursor.row, 18);

  std::string map = BoxMap();
  map.replace(2 * 54 + 10, 4, "木木");  // two full-width trees on row 2
  Load(map);
  UseMemoryConsole(25);
  DrawFieldMap();
  EXPECT_EQ(RowText(0), std::string(53, '#'));
  EXPECT_EQ(RowText(2), "#         木木" + std::string(38, ' ') + "#");
  EXPECT_EQ(memory_console.cells[2][10].kind, kCellWide);  // the halves joined
  EXPECT_EQ(RowText(19), "");                              // the line breaks left no mark
}

TEST_F(FieldTest, PassabilityAtTheBounds) {
  std::string map = BoxMap();
  SetCell(map, 21, 9, '#');  // right half of the cell above (20, 10)
  SetCell(map, 33, 5, '#');  // x + 3 for a figure at (30, 5)
  Load(map);
  struct Case {
    int code, x, y, expected;
  } cases[] = {
      {72, 4, 1, 0},  {72, 4, 2, 1},  {72, 20, 10, 1},  // a wall under the right half only
      {80, 4, 17, 0}, {80, 4, 16, 1}, {80, 4, 18, 0},   // row 18: blocked whatever the map
      {75, 2, 5, 0},  {75, 3, 5, 1},  {75, 4, 5, 1},    // column 0 is the wall
      {77, 50, 5, 0}, {77, 48, 5, 1}, {77, 52, 5, 0},  {77, 30, 5, 0},
      {75, 0, 5, 0},  {75, 1, 5, 0},  {72, 4, 0, 0},  // outside the grid reads as a wall
      {77, 51, 5, 0}, {77, 53, 5, 0}, {80, 4, 300, 0}, {72, 900, 5, 0},
      {0, 0, 0, 1},   {224, 4, 0, 1}, {73, 4, 0, 1},   {79, 4, 0, 1},
  };
  for (const Case& c : cases) {
    hero.map_x = static_cast<uint16_t>(c.x);
    hero.map_y = static_cast<uint16_t>(c.y);
    enemies[kPawn].map_x = hero.map_x;
    enemies[kPawn].map_y = hero.map_y;
    EXPECT_EQ(CanHeroMove(c.code), c.expected) << c.code << " at " << c.x << "," << c.y;
    EXPECT_EQ(CanEnemyMove(c.code, enemies[kPawn]), c.expected) << c.code;
  }
}

// Where the hero may start: on two open cells that some piece reaches by
// its steps. The map: a box with a walled pocket (rows 5 to 7, columns 9 to
// 14) and a wall under one half at (21, 10).
TEST_F(FieldTest, TheHeroStartsOnOpenGroundThatAPieceCanReach) {
  std::string map = BoxMap();
  for (int c = 8; c <= 15; ++c) {
    SetCell(map, c, 4, '#');
    SetCell(map, c, 8, '#');
  }
  for (int r = 4; r <= 8; ++r) {
    SetCell(map, 8, r, '#');
    SetCell(map, 15, r, '#');
  }
  SetCell(map, 21, 10, '#');
  Load(map);
  for (EnemyStatus& piece : enemies) piece = EnemyStatus{};
  enemies[kKing].map_x = 30;  // one piece is enough; the others stand on the corner wall
  enemies[kKing].map_y = 10;
  struct Case {
    int x, y, usable;
  } cases[] = {
      {30, 10, 1}, {2, 1, 1},     {50, 17, 1}, {31, 10, 0},  // an odd column
      {0, 0, 0},   {10, 6, 0},                               // a wall; the pocket
      {20, 10, 0}, {22, 10, 1},                              // the right half on a wall; beside it
      {52, 5, 0},  {200, 200, 0}, {8, 18, 0},  // on the right edge; off; the bottom wall
  };
  for (const Case& c : cases) EXPECT_EQ(UsableStart(c.x, c.y), c.usable) << c.x << "," << c.y;
  uint16_t x = 99, y = 99;
  EXPECT_EQ(FindMapStart(&x, &y), 1);
  EXPECT_EQ(x, 2);  // (1, 1) is open too, but on the other columns
  EXPECT_EQ(y, 1);
  // From the pocket the piece reaches only the pocket.
  enemies[kKing].map_x = 12;
  enemies[kKing].map_y = 7;
  EXPECT_EQ(FindMapStart(&x, &y), 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 5);
  // No piece reaches ground the hero can stand on: the first such ground.
  enemies[kKing] = EnemyStatus{};
  EXPECT_EQ(FindMapStart(&x, &y), 0);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  // The hero moved only when its place will not do.
  enemies[kKing].map_x = 30;
  enemies[kKing].map_y = 10;
  hero.map_x = 22;
  hero.map_y = 10;
  EXPECT_EQ(PlaceHeroAtStart(), 0);
  EXPECT_EQ(hero.map_x, 22);
  hero.map_x = 10;
  hero.map_y = 6;
  EXPECT_EQ(PlaceHeroAtStart(), 1);
  EXPECT_EQ(hero.map_x, 2);
  EXPECT_EQ(hero.map_y, 1);
}

TEST_F(FieldTest, MoveHeroErasesAndRedrawsOnlyForFreeDirections) {
  Load(BoxMap());
  hero.map_x = 4;
  hero.map_y = 2;
  for (int code : {0, 224, 73, 27, 113}) MoveHero(code);  // 113 is q
  EXPECT_EQ(memory_console.bytes_written, 0);
  MoveHero(72);
  EXPECT_EQ(hero.map_y, 1);
  MoveHero('H');  // against the top wall
  EXPECT_EQ(hero.map_y, 1);
  UseMemoryConsole(25);
  MoveHero('M');  // right, as the arrow
  EXPECT_EQ(hero.map_x, 6);
  EXPECT_EQ(TextAt(4, 1, 4), "  ●");
  EXPECT_EQ(memory_console.cursor.column, 0);  // line writes
  EXPECT_EQ(memory_console.cursor.row, 2);
  MoveHero('P');
  MoveHero('K');
  EXPECT_EQ(hero.map_x, 4);
  EXPECT_EQ(hero.map_y, 2);
  EXPECT_EQ(TextAt(4, 2, 2), "●");
  EXPECT_EQ(RowText(1), "");
}

// A glyph is erased by the columns it shows, whatever its bytes: a piece
// file saved in UTF-8 gives 兵 as three bytes (a double-byte character and a
// kana, three columns), a plain letter one column; no step leaves a trail.
TEST_F(FieldTest, EachStepErasesTheGlyphByTheColumnsItShows) {
  Load(BoxMap());
  for (const char* glyph : {"兵", "\xE5\x85\xB5", "P"}) {
    UseMemoryConsole(25);
    EnemyStatus& pawn = enemies[kPawn];
    snprintf(pawn.glyph, sizeof pawn.glyph, "%s", glyph);
    pawn.map_x = 10;
    pawn.map_y = 5;
    int (*const steps[])(EnemyStatus&) = {StepEnemyRight, StepEnemyRight, StepEnemyDown,
                                          StepEnemyLeft,  StepEnemyUp,    StepEnemyUp};
    for (auto step : steps) {
      ASSERT_EQ(step(pawn), 1);
      for (int row = 0; row < kFieldRows; ++row)
        EXPECT_EQ(RowText(row), row == pawn.map_y ? std::string(pawn.map_x, ' ') + glyph : "")
            << glyph << " at " << pawn.map_x << "," << pawn.map_y << ", row " << row;
    }
  }
}

TEST_F(FieldTest, EnemyStepsDrawTheGlyphAndReportBlocks) {
  Load(BoxMap());
  EnemyStatus& pawn = enemies[kPawn];
  pawn.map_x = 2;
  pawn.map_y = 1;
  EXPECT_EQ(StepEnemyUp(pawn), 0);
  EXPECT_EQ(StepEnemyLeft(pawn), 0);
  EXPECT_EQ(memory_console.bytes_written, 0);
  EXPECT_EQ(StepEnemyRight(pawn), 1);
  EXPECT_EQ(StepEnemyDown(pawn), 1);
  EXPECT_EQ(pawn.map_x, 4);
  EXPECT_EQ(pawn.map_y, 2);
  EXPECT_EQ(TextAt(4, 2, 2), "兵");
  // Onto the hero's cells: drawn over the token; the hero leaving blanks both.
  hero.map_x = 6;
  hero.map_y = 2;
  PlaceCursor(6, 2);
  WriteFormatted("●");
  EXPECT_EQ(StepEnemyRight(pawn), 1);
  EXPECT_EQ(TextAt(6, 2, 2), "兵");
  MoveHero(80);
  EXPECT_EQ(TextAt(6, 2, 2), "  ");
  EXPECT_EQ(pawn.map_x, 6);
}

struct Chase {
  int dx, dy;
  int waits;
  int moved_x, moved_y;  // the enemy's change of position
};

TEST_F(FieldTest, ChaseHeroOnOpenGround) {
  Load(BoxMap());
  const Chase cases[] = {
      {0, 0, 0, 0, 0},   {4, 0, 1, -2, 0},  {0, 3, 1, 0, -1},  {0, -3, 1, 0, 1},  {1, 5, 1, -2, 0},
      {-1, 5, 1, 2, 0},  {2, 1, 2, -2, -1}, {2, -1, 2, -2, 1}, {3, 1, 2, -2, -1}, {6, 2, 1, -2, 0},
      {6, 3, 2, -2, -1}, {-7, -3, 2, 2, 1}, {-7, -2, 1, 2, 0},
  };
  for (const Chase& c : cases) {
    UseMemoryConsole(25);
    hero.map_x = 24;
    hero.map_y = 9;
    EnemyStatus& pawn = enemies[kPawn];
    pawn.map_x = static_cast<uint16_t>(24 + c.dx);
    pawn.map_y = static_cast<uint16_t>(9 + c.dy);
    ChaseHero(pawn);
    EXPECT_EQ(memory_console.sleeps, 13 * c.waits) << c.dx << "," << c.dy;
    EXPECT_EQ(memory_console.key_polls, 13 * c.waits);
    EXPECT_EQ(pawn.map_x - (24 + c.dx), c.moved_x) << c.dx << "," << c.dy;
    EXPECT_EQ(pawn.map_y - (9 + c.dy), c.moved_y) << c.dx << "," << c.dy;
  }
}

TEST_F(FieldTest, ChaseHeroFallbacks) {
  struct Walled {
    Chase chase;
    std::vector<std::pair<int, int>> walls;
  } cases[] = {
      {{4, 0, 1, 0, 0}, {{27, 9}}},    // left blocked, dy 0: no fallback
      {{0, 3, 1, 0, 0}, {{24, 11}}},   // up blocked, dx 0: no fallback
      {{4, 2, 2, 0, -2}, {{27, 11}}},  // left blocked: up at once, then up again
      {{2, 1, 2, -4, 0}, {{24, 9}}},   // up blocked: left again, past the hero
      {{-4, -2, 2, 0, 2}, {{23, 7}}},  // right blocked: down, then down again
  };
  for (const Walled& w : cases) {
    std::string map = BoxMap();
    for (auto [column, row] : w.walls) SetCell(map, column, row, '#');
    Load(map);
    UseMemoryConsole(25);
    hero.map_x = 24;
    hero.map_y = 9;
    EnemyStatus& pawn = enemies[kPawn];
    pawn.map_x = static_cast<uint16_t>(24 + w.chase.dx);
    pawn.map_y = static_cast<uint16_t>(9 + w.chase.dy);
    ChaseHero(pawn);
    EXPECT_EQ(memory_console.sleeps, 13 * w.chase.waits) << w.chase.dx << "," << w.chase.dy;
    EXPECT_EQ(pawn.map_x - (24 + w.chase.dx), w.chase.moved_x) << w.chase.dx << "," << w.chase.dy;
    EXPECT_EQ(pawn.map_y - (9 + w.chase.dy), w.chase.moved_y) << w.chase.dx << "," << w.chase.dy;
  }
}

TEST_F(FieldTest, KeysMoveTheHeroDuringTheWaits) {
  Load(BoxMap());
  hero.map_x = 24;
  hero.map_y = 9;
  EnemyStatus& pawn = enemies[kPawn];
  pawn.map_x = 26;
  pawn.map_y = 10;  // dx 2, dy 1: left, then up
  // Down twice during the first wait (an arrow: prefix, then its code at the
  // next tick); the vertical part still goes up, toward the old row.
  MemoryFeedKey(224, 0);
  MemoryFeedKey(80, 0);
  MemoryFeedKey(0, 30);
  MemoryFeedKey('P', 30);
  ChaseHero(pawn);
  EXPECT_EQ(hero.map_y, 11);
  EXPECT_EQ(pawn.map_x, 24);
  EXPECT_EQ(pawn.map_y, 9);
  EXPECT_EQ(memory_console.sleeps, 26);

  // Keys faster than one a tick: a wait reads 13, the rest stay.
  UseMemoryConsole(25);
  for (int i = 0; i < 20; ++i) MemoryFeedKey('x', 0);
  PursuitWait();
  EXPECT_EQ(memory_console.key_next, 13);
  PursuitWait();
  EXPECT_EQ(memory_console.key_next, 20);
}

// What a pursuit shows and when: each write with the clock, and each repaint.
std::string chase_trace;
int64_t spoiled_at = -1;  // the clock time at which the picture is spoiled

void TraceWrite(const char* bytes, int count) {
  chase_trace += std::to_string(memory_console.clock_ms) + ":" + std::string(bytes, count) + " ";
  MemoryBackend().write_bytes(bytes, count);
}

void SleepThenSpoil(int ms) {
  MemoryBackend().sleep_ms(ms);
  if (spoiled_at >= 0 && memory_console.clock_ms >= spoiled_at) {
    memory_console.repaint_pending = 1;
    spoiled_at = -1;
  }
}

int TraceRepaint() {
  chase_trace += std::to_string(memory_console.clock_ms) + ":repaint ";
  return 0;
}

// The ticks in which nothing comes slept through in one idle, as the
// terminal's console does, or one at a time, as a console that cannot wait
// on its keys: the same moves at the same moments, the same ticks.
TEST_F(FieldTest, IdlingThroughTheEmptyTicksChangesNothingThePursuitDoes) {
  Load(BoxMap());
  struct Case {
    const char* what;
    std::vector<std::pair<int, int64_t>> keys;  // a code and when it comes
    int64_t spoiled;                            // when the picture is spoiled; -1: never
  } cases[] = {
      {"no key", {}, -1},
      {"an arrow in the fourth tick", {{224, 35}, {80, 35}}, -1},
      {"keys at once and in the last tick", {{'P', 0}, {'K', 125}}, -1},
      {"keys as the ticks end", {{'P', 129}, {'P', 130}, {'H', 131}, {'M', 260}}, -1},
      {"keys faster than one a tick", std::vector<std::pair<int, int64_t>>(20, {'x', 0}), -1},
      {"a quit key: the move goes on to its end", {{'q', 50}, {'P', 51}}, -1},
      {"a resize meanwhile", {{'P', 200}}, 65},
  };
  for (const Case& c : cases) {
    std::string traces[2];
    int sleeps[2], polls[2];
    int64_t ends[2];
    for (int whole = 0; whole < 2; ++whole) {
      UseMemoryConsole(25);
      static ConsoleBackend tracing;
      tracing = MemoryBackend();
      tracing.write_bytes = TraceWrite;
      tracing.sleep_ms = SleepThenSpoil;
      UseConsoleBackend(&tracing);
      memory_console.idle_whole = whole;
      for (auto [code, at] : c.keys) MemoryFeedKey(code, at);
      spoiled_at = c.spoiled;
      chase_trace.clear();
      hero.map_x = 24;
      hero.map_y = 9;
      EnemyStatus& pawn = enemies[kPawn];
      pawn.map_x = 28;
      pawn.map_y = 11;  // dx 4, dy 2: left, then up
      const int met = ChaseHero(pawn, TraceRepaint);
      chase_trace += "met " + std::to_string(met) + " keys " +
                     std::to_string(memory_console.key_next) + " hero " +
                     std::to_string(hero.map_x) + "," + std::to_string(hero.map_y);
      traces[whole] = chase_trace;
      sleeps[whole] = memory_console.sleeps;
      polls[whole] = memory_console.key_polls;
      ends[whole] = memory_console.clock_ms;
    }
    EXPECT_EQ(traces[1], traces[0]) << c.what;
    EXPECT_EQ(sleeps[1], 26) << c.what;
    EXPECT_EQ(sleeps[0], 26) << c.what;
    EXPECT_EQ(ends[1], ends[0]) << c.what;
    EXPECT_EQ(polls[0], 26) << c.what;
    if (c.keys.size() < 13) {
      EXPECT_LT(polls[1], polls[0]) << c.what << ": the empty ticks idled";
    }
  }
}

TEST_F(FieldTest, AnEnemyOnTheHeroWaitsForNothing) {
  Load(BoxMap());
  hero.map_x = enemies[kPawn].map_x = 10;
  hero.map_y = enemies[kPawn].map_y = 5;
  MemoryFeedKey('P', 0);
  ChaseHero(enemies[kPawn]);
  EXPECT_EQ(memory_console.sleeps, 0);
  EXPECT_EQ(memory_console.key_next, 0);
  EXPECT_EQ(memory_console.bytes_written, 0);
}

}  // namespace
