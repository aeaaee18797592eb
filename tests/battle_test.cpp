#include "flow/battle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/status.h"
#include "flow/startup.h"
#include "platform/memory/memory_console.h"
#include "rules/formulas.h"
#include "rules/random.h"
#include "support.h"

namespace {

// A hero and a Pawn whose blows do exactly their attack when the jitter is 0
// (remainder 40 at jitter level 0 or 1), with SwordCut adding nothing.
class TurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseMemoryConsole(60);
    hero = HeroStatus{};
    hero.level = 1;
    hero.hp_max = 50;
    hero.attack = 10;
    hero.defense = 1;
    hero.stat5 = 1;
    hero.next_exp = 1000;
    enemies[kPawn] = EnemyStatus{};
    snprintf(enemies[kPawn].name, sizeof enemies[kPawn].name, "ポーン");
    enemies[kPawn].hp = 10;
    enemies[kPawn].attack = 7;
    enemies[kPawn].defense = 1;
    enemies[kPawn].stat5 = 1;
    skills[kSwordCut] = SkillInfo{};
    skills[kSwordCut].power_mul = 1;
    current_hp = 50;
  }
};

TEST_F(TurnTest, APawnAtExactlyZeroFightsOnAndBelowZeroIsBeaten) {
  SeedForRemainder(40, 103);
  EXPECT_EQ(HeroTurn(), 0);
  EXPECT_EQ(enemies[kPawn].hp, 0);
  EXPECT_EQ(memory_console.reads, 1);
  EXPECT_EQ(ScreenText(), "相手に 10 のダメージ!!\n");

  // Beaten at -10: the award's total is s + s / 6 + g with s = -10 + 7 + 1 + 1
  // = -1. Seed 32 draws 143 for the blow (remainder 40 of 103) and 23988 for
  // the award: m = 23988 % 103 = 92, g = 92 / 102 * 10 = 9, so 2 * (-1 + 9) = 16.
  UseMemoryConsole(60);
  SeedRandom(32);
  EXPECT_EQ(HeroTurn(), 1);
  EXPECT_EQ(ScreenText(),
            "相手に 10 のダメージ!!\n\n相手を倒しました。\n経験値 16 を獲得しました。\n");
  EXPECT_EQ(hero.exp, 16u);
  EXPECT_EQ(hero.level, 1);
  EXPECT_EQ(current_hp, 50);
}

TEST_F(TurnTest, SixteenBitHpWrapsButThirtyTwoBitHpDoesNot) {
  hero.attack = 40000;
  enemies[kPawn].hp = 100;
  SeedForRemainder(40, 103);
  EXPECT_EQ(HeroTurn(), 0);
  EXPECT_EQ(enemies[kPawn].hp, 25636);  // 100 - 40000 in 16 bits

  enemies[kPawn].attack = 40000;
  current_hp = 100;
  SeedForRemainder(40, 101);
  EXPECT_EQ(EnemyTurn(), 1);
  EXPECT_EQ(current_hp, 100 - 40000);
}

TEST_F(TurnTest, AHeroAtExactlyZeroFightsOn) {
  current_hp = 7;
  SeedForRemainder(40, 101);
  EXPECT_EQ(EnemyTurn(), 0);
  EXPECT_EQ(ScreenText(), "敵 ポーン の攻撃\n\n主人公に 7 のダメージ!!\n残りのHP = 0\n");

  UseMemoryConsole(60);
  current_hp = 6;
  SeedForRemainder(40, 101);
  EXPECT_EQ(EnemyTurn(), 1);
  EXPECT_EQ(current_hp, -1);
  EXPECT_EQ(ScreenText(),
            "敵 ポーン の攻撃\n\n主人公に 7 のダメージ!!\n残りのHP = 0\n主人公の負けです。\n");
  EXPECT_EQ(memory_console.reads, 0);
}

// A blow that beats the Pawn (10 against 1 hp) and an award of 2g that
// leaves exp at next_exp + delta. Seed 32: the blow's remainder is 40 and the
// award's jitter g is 9 (see above), so the award is 18.
void ArrangeWin(int delta) {
  enemies[kPawn].hp = 1;
  enemies[kPawn].attack = 7;  // beaten at -9: s = -9 + 7 + 1 + 1 = 0
  SeedRandom(32);
  hero.exp = 0;
  hero.next_exp = static_cast<uint32_t>(18 - delta);
}

TEST_F(TurnTest, LevelUpOnlyWhenExpPassesTheThreshold) {
  for (int delta : {0, 1, -1}) {
    SetUp();
    ArrangeWin(delta < 0 ? 0 : delta);
    if (delta < 0) {  // far above the threshold (the blow then does 16970)
      hero.exp = 1000000;
      hero.next_exp = 10;
    }
    uint32_t next = hero.next_exp;
    EXPECT_EQ(HeroTurn(), 1);
    bool up = delta != 0;
    EXPECT_EQ(hero.level, up ? 2 : 1) << delta;
    std::string screen = ScreenText();
    if (!up) {
      EXPECT_EQ(hero.next_exp, next);
      EXPECT_EQ(current_hp, 50);
      EXPECT_EQ(screen.find("レベル"), std::string::npos);
      continue;
    }
    EXPECT_EQ(hero.exp, 0u);
    EXPECT_GE(hero.hp_max, 50);
    EXPECT_EQ(current_hp, hero.hp_max);  // refilled to the grown maximum
    const std::string tail = "主人公がレベルアップしました。\nレベル : 2\n";
    ASSERT_GE(screen.size(), tail.size());
    EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail) << screen;
    EXPECT_EQ(memory_console.cursor.column, 10);  // no line break after the level
  }
}

TEST_F(TurnTest, LevelUpAtTheTopLevelKeepsIt) {
  hero.level = 65535;
  hero.exp = 1000000;
  hero.next_exp = 0;
  enemies[kPawn].hp = 0;
  hero.attack = 100;
  EXPECT_EQ(HeroTurn(), 1);
  EXPECT_EQ(hero.level, 65535);
  EXPECT_EQ(hero.exp, 0u);
}

// Whole battles on data files in a scratch directory.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hero = HeroStatus{};
    for (EnemyStatus& e : enemies) e = EnemyStatus{};
    for (SkillInfo& s : skills) s = SkillInfo{};
    dir.CopyGameData();
  }
  // Runs the program with the clock (and so the seed) at the given second.
  int Run(long long second, const std::string& input) {
    UseMemoryConsole(kMemoryMaxRows, second * 1000);
    MemoryFeedInput(input.data(), static_cast<int>(input.size()));
    return RunBattleProgram();
  }
  void SetPawn(const std::string& tokens) { dir.Write("Pawn_Status_Info.txt", tokens); }
  void SetHero(const std::string& tokens) { dir.Write(kHeroFile, tokens); }
  ScratchDir dir;
};

TEST_F(ProgramTest, TheFasterSideStrikesFirstAndTiesGoToThePawn) {
  dir.Write("SwordCut.txt", "剣 0 1 0");
  for (int hero_speed : {6, 7}) {
    SetHero("勇者 100 10 1 1 1 " + std::to_string(hero_speed) + " 1000 0 1");
    SetPawn("ポーン 1 兵 0 1 100 10 1 1 1 6 0 0 0");
    EXPECT_EQ(Run(1000, ""), 0);
    std::string screen = ScreenText();
    size_t hero_at = screen.find("相手に");
    size_t enemy_at = screen.find("敵 ");
    ASSERT_NE(hero_at, std::string::npos);
    ASSERT_NE(enemy_at, std::string::npos);
    if (hero_speed == 7)
      EXPECT_LT(hero_at, enemy_at);
    else
      EXPECT_LT(enemy_at, hero_at);
  }
}

TEST_F(ProgramTest, AFirstBlowThatEndsTheBattleLeavesTheOtherSideIdle) {
  // The hero, faster, beats a Pawn of 1 hp at once: no enemy turn.
  dir.Write("SwordCut.txt", "剣 0 1 0");
  SetHero("勇者 40 50 6 5 4 9 1000 0 1");
  SetPawn("ポーン 1 兵 0 1 1 8 1 1 1 6 0 0 0");
  EXPECT_EQ(Run(1000, ""), 0);
  std::string screen = ScreenText();
  EXPECT_EQ(screen.find("敵 "), std::string::npos);
  EXPECT_NE(screen.find("相手を倒しました。"), std::string::npos);
  EXPECT_EQ(memory_console.reads, 2);  // one blow, one closing read

  // The Pawn, as fast, beats the hero first: no character is read before the prompt.
  SetHero("勇者 1 50 1 5 1 6 1000 0 1");
  SetPawn("ポーン 1 兵 0 1 40 200 1 1 1 6 0 0 0");
  EXPECT_EQ(Run(1000, ""), 0);
  screen = ScreenText();
  EXPECT_EQ(screen.find("相手に"), std::string::npos);
  EXPECT_NE(screen.find("主人公の負けです。\n処理を続けるにはENTER"), std::string::npos);
  EXPECT_EQ(memory_console.reads, 1);
}

TEST_F(ProgramTest, ShippedDataGivesLongBattlesOfBothOutcomes) {
  int wins = 0, losses = 0, level_ups = 0, shortest = 1000;
  for (long long second = 1; second <= 300; ++second) {
    ASSERT_EQ(Run(second * 7919, ""), 0);
    std::string screen = ScreenText();
    bool won = screen.find("相手を倒しました。") != std::string::npos;
    bool lost = screen.find("主人公の負けです。") != std::string::npos;
    ASSERT_NE(won, lost) << screen;
    wins += won;
    losses += lost;
    level_ups += screen.find("レベルアップ") != std::string::npos;
    int blows = 0;
    for (size_t at = screen.find("ダメージ"); at != std::string::npos;
         at = screen.find("ダメージ", at + 1))
      ++blows;
    shortest = std::min(shortest, blows);
    // The closing prompt follows the last message; nothing after it.
    const std::string prompt = "処理を続けるにはENTER\n";
    ASSERT_GE(screen.size(), prompt.size());
    EXPECT_EQ(screen.substr(screen.size() - prompt.size()), prompt);
  }
  EXPECT_GT(wins, 30);
  EXPECT_GT(losses, 30);
  EXPECT_GT(level_ups, 15);
  EXPECT_LT(level_ups, wins);
  EXPECT_GE(shortest, 4);  // several rounds, always
}

// What the field's battle against a piece gives, start to end: its screen and
// its messages, with the generator seeded as the start-up seeds it.
std::string FieldBattle(EnemyKind piece, long long second) {
  UseMemoryConsole(kMemoryMaxRows, second * 1000);
  LoadGameData();
  current_piece = piece;
  DrawBattleScreen();
  FightPiece();
  ClosingPrompt();
  current_piece = kPawn;
  return ScreenText();
}

TEST_F(ProgramTest, EachPiecesBattleIsTheBattleProgramsAgainstAPawnFileOfThatPiece) {
  const std::string pawn_file = dir.Read(kEnemyFiles[kPawn]);
  int wins = 0, losses = 0;
  for (int piece = kPawn; piece < kEnemyKinds; ++piece) {
    for (long long second : {1000LL, 2024LL, 77777LL, 123456LL}) {
      dir.Write(kEnemyFiles[kPawn], pawn_file);
      std::string field = FieldBattle(static_cast<EnemyKind>(piece), second);
      dir.Write(kEnemyFiles[kPawn], dir.Read(kEnemyFiles[piece]));
      ASSERT_EQ(Run(second, ""), 0);
      EXPECT_EQ(field, ScreenText()) << kEnemyFiles[piece] << " at " << second;
      // The piece itself fought: its name in its attacks, none of the Pawn's.
      const std::string attack = std::string("敵 ") + enemies[kPawn].name + " の攻撃";
      EXPECT_NE(field.find(attack), std::string::npos) << kEnemyFiles[piece];
      if (piece != kPawn) {
        EXPECT_EQ(field.find("ポーン"), std::string::npos);
      }
      wins += field.find("相手を倒しました。") != std::string::npos;
      losses += field.find("主人公の負けです。") != std::string::npos;
    }
  }
  EXPECT_GT(wins, 0);  // both ends of a battle were compared
  EXPECT_GT(losses, 0);
}

TEST_F(ProgramTest, AnyInputRunsTheBattleToItsEnd) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (const std::string& input : {std::string(), std::string("abc\n"), bytes}) {
    EXPECT_EQ(Run(4242, input), 0);
    std::string screen = ScreenText();
    EXPECT_NE(screen.find("処理を続けるにはENTER"), std::string::npos);
    // Each hero turn took one byte; whatever was left went to the closing read.
    EXPECT_EQ(memory_console.input_next, std::min<int>(memory_console.reads, input.size()));
  }
}

TEST(StartupFailure, FourLinesThenThirtySecondsOfSleep) {
  UseMemoryConsole(25, 1000900);  // 0.9 s into a second
  ShowStartupFailure();
  EXPECT_EQ(ScreenText(),
            "ファイルが存在しないため情報の初期化に失敗しました。\n"
            "ファイルが実行ファイルと同じディレクトリ内にあるか確認してください。\n"
            "ファイルが見つからない場合はもう一度ダウンロードしてください。\n"
            " 30 秒後に強制終了しますので手動で閉じないでください。\n");
  EXPECT_GE(memory_console.clock_ms, 1030000);
  EXPECT_LT(memory_console.clock_ms, 1030100);
  EXPECT_LE(memory_console.sleeps, 5);  // it sleeps, it does not spin
  EXPECT_EQ(memory_console.placements, 0);
}

// A clock that steps back by a long way after the four lines, then runs on.
int64_t stepping_clock[] = {1000, 1000, -2000000000000LL, 1010, 1029, 1030};
int stepping_reads = 0;
int64_t SteppingNow() {
  int last = static_cast<int>(sizeof stepping_clock / sizeof stepping_clock[0]) - 1;
  return stepping_clock[std::min(stepping_reads++, last)];
}
std::vector<int> stepping_sleeps;
void RecordSleep(int ms) { stepping_sleeps.push_back(ms); }

TEST(StartupFailure, NoStepOfTheClockMakesASleepNegativeOrLong) {
  UseMemoryConsole(25, 0);
  static ConsoleBackend stepping;
  stepping = MemoryBackend();
  stepping.now_seconds = SteppingNow;
  stepping.sleep_ms = RecordSleep;
  UseConsoleBackend(&stepping);
  stepping_reads = 0;
  stepping_sleeps.clear();
  ShowStartupFailure();
  // It waits on while the clock is behind, and ends once it has moved on by 30.
  EXPECT_EQ(stepping_sleeps, (std::vector<int>{29000, 29000, 29000, 19000, 50}));
}

// In the child of a death test: a console that reports each call on stderr.
void ReportWrite(const char*, int) { fputs("W", stderr); }
void ReportPlace(int, int) { fputs("P", stderr); }
void ReportBegin() { fputs("B", stderr); }

void RunWithoutFiles() {
  static ConsoleBackend reporting;
  UseMemoryConsole(25, 5000);
  reporting = MemoryBackend();
  reporting.write_bytes = ReportWrite;
  reporting.place_cursor = ReportPlace;
  reporting.begin_screen = ReportBegin;
  UseConsoleBackend(&reporting);
  RunBattleProgram();
}

TEST(StartupFailureDeathTest, AMissingFileEndsWithStatusMinusOneAndDrawsNothing) {
  ScratchDir dir;
  for (const char* missing :
       {"Hero_Status_Info.txt", "Knight_Status_Info.txt", "AbsoluteObedience.txt"}) {
    dir.CopyGameData();
    unlink(missing);
    // One line on standard error says which file and why, then the four
    // lines go to the console.
    EXPECT_EXIT(RunWithoutFiles(), ::testing::ExitedWithCode(kExitStatusMinusOne),
                std::string("^cannot read ") + missing +
                    " in \\S+, \\S+ nor in \\S+: No such file or directory\nWWWWWWWW$")
        << missing;
  }
}

}  // namespace
