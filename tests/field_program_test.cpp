#include <gtest/gtest.h>

#include "flow/field.h"
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>

#include "data/status.h"
#include "field/map.h"
#include "field/round.h"
#include "flow/size_request.h"
#include "platform/keys.h"
#include "platform/memory/memory_console.h"
#include "support.h"

namespace {

const char kStrongHero[] =  // one blow beats the Pawn; exp 5 above next_exp 0: a level-up
    "勇者\n\n40\n300\n6\n5\n4\n9\n\n0\n5\n1\n0\n\n0\n0\n0\n\n0\n0\n0\n0\n0\n\n0\n0\n0\n0\n0\n0\n4\n"
    "2";
const char kWeakHero[] =  // 1 hp and slower than the Pawn
    "勇者\n\n1\n10\n1\n5\n1\n1\n\n66\n0\n1\n0\n\n0\n0\n0\n\n0\n0\n0\n0\n0\n\n0\n0\n0\n0\n0\n0\n4\n"
    "2";

class FieldProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.CopyGameData();
    UseMemoryConsole(60, 1000000);
  }
  ScratchDir dir;
};

TEST_F(FieldProgramTest, EachRoundIsOnePursuitMoveUntilThePawnStandsOnTheHero) {
  ASSERT_EQ(LoadHeroStatus(), 1);
  ASSERT_EQ(LoadAllEnemies(), 1);
  LoadFieldMap(kFieldMapFile);
  int rounds = 0;
  while (!EnemyMeetsHero(enemies[kPawn]) && rounds < 200) {
    int sleeps_before = memory_console.sleeps;
    int met = FieldRound() & kRoundMet;
    int waits = (memory_console.sleeps - sleeps_before) / 13;
    EXPECT_TRUE(waits == 1 || waits == 2) << "round " << rounds;
    EXPECT_EQ(met != 0, EnemyMeetsHero(enemies[kPawn]) != 0);
    ++rounds;
  }
  EXPECT_TRUE(EnemyMeetsHero(enemies[kPawn]));
  EXPECT_LT(rounds, 60);  // the shipped map lets the Pawn through
  EXPECT_EQ(hero.map_x, 4);
  EXPECT_EQ(hero.map_y, 2);
  // On the hero already: a round waits for nothing and reports the meeting.
  int sleeps_before = memory_console.sleeps;
  EXPECT_EQ(FieldRound(), kRoundMet);
  EXPECT_EQ(memory_console.sleeps, sleeps_before);
}

TEST_F(FieldProgramTest, QuitEndsTheFieldWithoutSaving) {
  std::string before = dir.Read(kHeroFile);
  MemoryFeedKey(kKeyPrefix, 1000100);  // during the wipes: dropped, the hero stays
  MemoryFeedKey(kKeyDown, 1000100);
  MemoryFeedKey('q', 1000100);
  MemoryFeedKey('q', 1002000);  // once the Pawn pursues
  EXPECT_EQ(RunFieldProgram(), 0);
  EXPECT_EQ(dir.Read(kHeroFile), before);
  EXPECT_EQ(memory_console.key_mode, 0);        // the keys are back as they were
  EXPECT_EQ(RowText(0), std::string(53, '#'));  // the map stood
  EXPECT_EQ(TextAt(4, 2, 2), "●");
  EXPECT_GT(memory_console.clock_ms, 1002000);  // not the q typed during the wipes
  EXPECT_EQ(memory_console.reads, 0);           // no battle
  EXPECT_EQ(ScreenText().find("Enemy View"), std::string::npos);
}

TEST_F(FieldProgramTest, AVictorySavesTheLevelAndADefeatSavesNothing) {
  dir.Write(kHeroFile, kStrongHero);
  EXPECT_EQ(RunFieldProgram(), 0);
  EXPECT_NE(ScreenText().find("Enemy View"), std::string::npos);
  EXPECT_NE(ScreenText().find("相手を倒しました。"), std::string::npos);
  hero = HeroStatus{};
  ASSERT_EQ(LoadHeroStatus(), 1);
  EXPECT_EQ(hero.level, 2);
  EXPECT_EQ(hero.exp, 0u);
  EXPECT_GT(hero.next_exp, 0u);
  EXPECT_EQ(hero.map_x, 4);  // the start of this run, not where the Pawn caught up
  EXPECT_EQ(hero.map_y, 2);

  dir.Write(kHeroFile, kWeakHero);
  UseMemoryConsole(60, 2000000);
  EXPECT_EQ(RunFieldProgram(), 0);
  EXPECT_NE(ScreenText().find("主人公の負けです。"), std::string::npos);
  EXPECT_EQ(dir.Read(kHeroFile), kWeakHero);
}

#ifndef _WIN32  // a file size limit, in a child process
TEST_F(FieldProgramTest, AVictoryThatCannotBeSavedSaysSoAndEndsWithItsStatus) {
  dir.Write(kHeroFile, kStrongHero);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // under a file size limit of 0, as on a full disk
    struct rlimit size = {0, 0};
    setrlimit(RLIMIT_FSIZE, &size);
    int status = RunFieldProgram();
    bool said = ScreenText().find("冒険の記録を保存できませんでした（File too large）。") !=
                std::string::npos;
    _exit(status == kSaveFailedStatus && said ? 0 : 1);
  }
  int status;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Read(kHeroFile), kStrongHero);
  EXPECT_NE(access("Hero_Status_Info.txt.new", F_OK), 0);
}
#endif

TEST_F(FieldProgramTest, WithoutATerminalTheFieldEndsAtOnceTouchingNothing) {
  memory_console.interactive = 0;
  dir.Write(kHeroFile, kStrongHero);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunFieldProgram(), kNoTerminalStatus);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "field: standard input and output must be a terminal\n");
  EXPECT_TRUE(ScreenBlank());
  EXPECT_EQ(memory_console.reads + memory_console.key_polls, 0);
  EXPECT_EQ(dir.Read(kHeroFile), kStrongHero);
}

TEST_F(FieldProgramTest, ASpoiledPictureIsDrawnAgainWholeAtTheNextTick) {
  MemoryFeedKey('q', 1002000);
  memory_console.repaint_pending = 1;  // as after a stop or a resize
  EXPECT_EQ(RunFieldProgram(), 0);
  EXPECT_EQ(memory_console.screens_begun, 2);  // the start, then the repaint
  EXPECT_EQ(RowText(0), std::string(53, '#'));
  EXPECT_EQ(TextAt(56, 1, 15), "矢印キー : 移動");
  EXPECT_EQ(TextAt(56, 2, 15), "q / Esc  : 終了");
  EXPECT_EQ(TextAt(hero.map_x, hero.map_y, 2), "●");
  EXPECT_EQ(TextAt(enemies[kPawn].map_x, enemies[kPawn].map_y, 2), enemies[kPawn].glyph);
}

// The request's row as it stood when a key was read.
std::string request_row;
int SnapshotThenReadKey() {
  request_row = RowText(7);
  return MemoryBackend().read_key();
}

TEST_F(FieldProgramTest, AScreenTooSmallAsksToBeMadeLargerAndQEndsTheProgram) {
  const std::string before = dir.Read(kHeroFile);
  static ConsoleBackend snapshotting;
  snapshotting = MemoryBackend();
  snapshotting.read_key = SnapshotThenReadKey;
  UseConsoleBackend(&snapshotting);
  memory_console.screen_columns = 60;
  memory_console.screen_rows = 15;
  MemoryFeedKey('q', 1000500);
  request_row.clear();
  EXPECT_EQ(RunFieldProgram(), 0);
  // Centred in 60 x 15: 39 columns from column 10, on row 7; it slept until
  // q came; the screen was cleared for it and again on the way out.
  EXPECT_EQ(request_row, "          画面を 80x20 以上に（今 60x15）q で終了");
  EXPECT_GE(memory_console.slept_ms, 500);
  EXPECT_EQ(memory_console.screens_begun, 2);
  EXPECT_TRUE(ScreenBlank());
  EXPECT_EQ(dir.Read(kHeroFile), before);
}

TEST(SizeRequest, AsksOnlyWhenTheScreenIsSmallerThanThePictureNeeds) {
  struct Case {
    int need_columns, need_rows, columns, rows;
    int result;  // with q pressed while a request stands
  } cases[] = {
      {kFieldNeedColumns, kFieldNeedRows, 80, 20, kScreenSizeFits},
      {kFieldNeedColumns, kFieldNeedRows, 80, 19, kScreenSizeQuit},
      {kFieldNeedColumns, kFieldNeedRows, 79, 20, kScreenSizeQuit},
      {kBattleNeedColumns, kBattleNeedRows, 80, 12, kScreenSizeFits},
      {kBattleNeedColumns, kBattleNeedRows, 80, 11, kScreenSizeQuit},
      {kBattleNeedColumns, kBattleNeedRows, 0, 0, kScreenSizeFits},  // a file or a pipe
  };
  for (const Case& c : cases) {
    UseMemoryConsole(25, 0);
    memory_console.screen_columns = c.columns;
    memory_console.screen_rows = c.rows;
    MemoryFeedKey('q', 200);
    EXPECT_EQ(WaitForScreenSize(c.need_columns, c.need_rows), c.result)
        << c.columns << "x" << c.rows << " for " << c.need_columns << "x" << c.need_rows;
    EXPECT_EQ(memory_console.screens_begun, c.result == kScreenSizeFits ? 0 : 2);
  }
}

// A window whose size changes with no word from the back end (as the
// Windows console's): at 200 ms it grows, still too small; at 400 ms it is
// large enough. The request is seen as it stood before the last change.
// Should the request miss the change, a q at 2 s ends it.
std::string grown_request;
void SleepWhileTheWindowGrows(int ms) {
  MemoryBackend().sleep_ms(ms);
  if (memory_console.clock_ms >= 2000 && memory_console.key_count == 0)
    MemoryFeedKey('q', memory_console.clock_ms);
  if (memory_console.clock_ms >= 400 && memory_console.screen_columns != 80) {
    grown_request = RowText(5);
    memory_console.screen_columns = 80;
    memory_console.screen_rows = 12;
  } else if (memory_console.clock_ms >= 200 && memory_console.screen_columns == 60) {
    memory_console.screen_columns = 70;
    memory_console.screen_rows = 11;
  }
}

TEST(SizeRequest, TheSizeIsReadOnEveryTickThoughNoRepaintIsAskedFor) {
  UseMemoryConsole(25, 0);
  static ConsoleBackend growing;
  growing = MemoryBackend();
  growing.sleep_ms = SleepWhileTheWindowGrows;
  UseConsoleBackend(&growing);
  memory_console.screen_columns = 60;
  memory_console.screen_rows = 10;
  grown_request.clear();
  EXPECT_EQ(WaitForScreenSize(kBattleNeedColumns, kBattleNeedRows), kScreenSizeWaited);
  EXPECT_EQ(memory_console.repaint_pending, 0);
  EXPECT_EQ(grown_request, "               画面を 80x12 以上に（今 70x11）q で終了");
  EXPECT_LT(memory_console.clock_ms, 500);     // at the first tick after the change
  EXPECT_EQ(memory_console.screens_begun, 3);  // the request, shown again, the way out
  EXPECT_TRUE(ScreenBlank());
}

// A window made too small while the field stands, then q at the request.
int repaints_asked = 0;
int ShrinkOnFirstRepaint() {
  if (++repaints_asked != 1) return 0;
  memory_console.screen_columns = 70;
  memory_console.screen_rows = 15;
  return 1;
}

TEST_F(FieldProgramTest, QAtARequestDuringThePursuitEndsTheFieldAtOnce) {
  const std::string before = dir.Read(kHeroFile);
  static ConsoleBackend shrinking;
  shrinking = MemoryBackend();
  shrinking.repaint_wanted = ShrinkOnFirstRepaint;
  UseConsoleBackend(&shrinking);
  repaints_asked = 0;
  MemoryFeedKey('q', 1003000);
  EXPECT_EQ(RunFieldProgram(), 0);
  // The request stood from the first tick; the Pawn took no step after it.
  EnemyStatus pawn_file{};
  ASSERT_EQ(LoadEnemyStatus(pawn_file, kEnemyFiles[kPawn]), 1);
  EXPECT_EQ(enemies[kPawn].map_x, pawn_file.map_x);
  EXPECT_EQ(enemies[kPawn].map_y, pawn_file.map_y);
  EXPECT_TRUE(ScreenBlank());
  EXPECT_EQ(memory_console.screens_begun, 3);  // the start, the request, the way out
  EXPECT_EQ(memory_console.reads, 0);
  EXPECT_EQ(dir.Read(kHeroFile), before);
}

}  // namespace
