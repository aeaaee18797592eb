#include <gtest/gtest.h>

#include "flow/field.h"
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/status.h"
#include "field/map.h"
#include "field/round.h"
#include "flow/adventure.h"
#include "flow/battle_choice.h"
#include "flow/size_request.h"
#include "platform/keys.h"
#include "platform/memory/memory_console.h"
#include "screen/message_log.h"
#include "screen/wipes.h"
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
    current_piece = kPawn;
  }
  // A run leaves the piece where it ended; the tests after it start at the Pawn.
  void TearDown() override { current_piece = kPawn; }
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

// A progress that cannot be saved as q ends the field on the map: one line
// on the row under the map says so and why, over the note of the hero's
// start if it stood there; the map above it stays as it was, and the
// field ends with status 1.
TEST_F(FieldProgramTest, AProgressThatCannotBeSavedOnQuitIsSaidUnderTheMap) {
  struct Case {
    const char* what;
    bool blocked;       // a folder where the progress goes: it cannot be saved
    const char* place;  // the hero file's last two fields
  } cases[] = {
      {"saved", false, "4\n2"},
      {"not saved", true, "4\n2"},
      {"not saved, the start note under the map", true, "200\n200"},
  };
  const std::string hero = dir.Read(kHeroFile);
  std::vector<std::string> map_rows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    std::filesystem::remove(kProgressFile, ignored);
    if (c.blocked) MakeFolder(kProgressFile);
    dir.Write(kHeroFile, hero.substr(0, hero.size() - 3) + c.place);
    hero_file = KeptFile{};
    UseMemoryConsole(60, 1000000);
    MemoryFeedKey('q', 1002000);
    EXPECT_EQ(RunFieldProgram(), c.blocked ? kSaveFailedStatus : 0);
    std::vector<std::string> rows;
    for (int r = 0; r < kFieldRows; ++r) rows.push_back(RowText(r));
    if (map_rows.empty()) map_rows = rows;
    if (std::string(c.place) == "4\n2") {
      EXPECT_EQ(rows, map_rows);
    }
    for (int r = 0; r < kFieldRows; ++r) EXPECT_EQ(rows[r].find("HP"), std::string::npos) << r;
    const std::string line = RowText(kStartNoteRow);
    if (!c.blocked) {
      EXPECT_EQ(line, "");
      continue;
    }
    const std::string said = "進み具合を保存できませんでした（";
    EXPECT_EQ(line.substr(0, said.size()), said) << line;
    ASSERT_GT(line.size(), said.size() + 4);  // a reason in the brackets
    EXPECT_EQ(line.substr(line.size() - 4), "）。");
    EXPECT_EQ(line.find("記録の位置"), std::string::npos);
    EXPECT_EQ(ScreenText().find("Enemy View"), std::string::npos);
  }
}

// A place from the hero's file that the hero cannot stand on, or that no
// piece can reach, is left for the map's start cell, and a line under the
// map says so; the picture above it stays whole. The place the file gives
// stays in it (q saves nothing).
TEST_F(FieldProgramTest, AHeroPlaceThatWillNotDoStartsAtTheMapsStartCellAndSaysSo) {
  struct Case {
    const char* place;  // the hero file's last two fields
    const char* note;   // the line under the map; "" for none
  } cases[] = {
      {"200\n200", "記録の位置 (200,200) は使えないため、地図の始点 (2,1) から始めます"},
      {"0\n0", "記録の位置 (0,0) は使えないため、地図の始点 (2,1) から始めます"},  // a wall
      {"5\n2", "記録の位置 (5,2) は使えないため、地図の始点 (2,1) から始めます"},  // an odd column
      {"48\n6",
       "記録の位置 (48,6) は使えないため、地図の始点 (2,1) から始めます"},  // half on a wall
      {"4\n2", ""},                                                         // the shipped place
  };
  const std::string strong(kStrongHero);
  for (const Case& c : cases) {
    const std::string file = strong.substr(0, strong.size() - 3) + c.place;
    dir.Write(kHeroFile, file);
    UseMemoryConsole(60, 1000000);
    MemoryFeedKey('q', 1002000);  // once the Pawn pursues
    EXPECT_EQ(RunFieldProgram(), 0) << c.place;
    EXPECT_EQ(RowText(0), std::string(53, '#')) << c.place;  // the map stood whole
    const bool moved = c.note[0] != 0;
    EXPECT_EQ(TextAt(moved ? 2 : 4, moved ? 1 : 2, 2), "●") << c.place;
    EXPECT_EQ(RowText(kFieldRows), c.note) << c.place;
    EXPECT_EQ(dir.Read(kHeroFile), file) << c.place;
  }
  // The note goes with the map when the wipe before a battle covers it.
  EXPECT_EQ(start_note.shown, 0);  // the shipped place last
  start_note = StartNote{1, 200, 200, 2, 1};
  DrawFieldPicture();
  ASSERT_NE(RowText(kFieldRows), "");
  WipeIn(kFieldRows, kFieldColumns, EraseFieldHint);
  EXPECT_EQ(RowText(kFieldRows), "");
  EXPECT_EQ(start_note.shown, 0);
}

// What a whole run showed at each battle's prompt (its end) and each time
// the field stood anew. It can end the field with q once a given piece has
// taken a step.
struct BattleSeen {
  std::string screen;      // the whole screen
  std::string banner;      // the banner's middle line, columns 24 to 45
  std::string group;       // the Enemy View's inside, its blanks left out
  std::string saved;       // the hero file as it then stood
  std::string transcript;  // every byte written since the field stood
  std::string prompt;      // what the help line asked
  int hero_x, hero_y;      // where the hero stood in the fight
};
struct FieldSeen {
  int piece;           // current_piece
  int x, y;            // where it stood
  std::string figure;  // what the screen showed there
  int hero_x, hero_y;  // where the hero stood
  std::string hero;    // what the screen showed there
  int hp;              // the hero's hit points
  std::string hint;    // the key hint, its rows one after another
  int64_t clock_ms;    // when it stood
};
struct Recording {
  std::vector<BattleSeen> battles;
  std::vector<FieldSeen> fields;
  std::vector<std::string> beside_before_battle;  // what stood right of the map then
  std::vector<int64_t> battle_clock_ms;           // when the battle's screen began
  int quit_after_step_of = -1;                    // the piece whose first step brings q
  const ScratchDir* dir = nullptr;
  std::string transcript;           // the bytes written since the field last stood
  std::string retry_answers;        // the keys at the offers of a new try, one each ('q' after)
  void (*after_sleep)() = nullptr;  // called after each sleep, when set
  int (*hold_key)() = nullptr;      // 1 while no key is to come yet (when set)
};
Recording recording;

// The first read of a key once a battle's prompt stands: what it showed.
void NoteBattleAtPrompt() {
  if (choice_battle.prompt == nullptr || recording.battles.size() >= recording.fields.size())
    return;
  BattleSeen seen;
  seen.screen = ScreenText();
  seen.banner = TextAt(24, 9, 22);
  for (int r = 1; r <= 5; ++r)
    for (char c : TextAt(24, r, 22))
      if (c != ' ') seen.group += c;
  seen.saved = recording.dir->Read(kHeroFile);
  seen.transcript = recording.transcript;
  seen.prompt = choice_battle.prompt;
  seen.hero_x = hero.map_x;
  seen.hero_y = hero.map_y;
  recording.battles.push_back(seen);
}

void RecordingWrite(const char* bytes, int count) {
  recording.transcript.append(bytes, static_cast<size_t>(count));
  MemoryBackend().write_bytes(bytes, count);
}

bool QuitDue() {
  if (choice_battle.choosing || choice_battle.prompt != nullptr) return false;  // a battle's keys
  if (recording.quit_after_step_of != current_piece || recording.fields.empty()) return false;
  const FieldSeen& field = recording.fields.back();
  const EnemyStatus& e = enemies[current_piece];
  return field.piece == current_piece && (e.map_x != field.x || e.map_y != field.y);
}

int RecordingKeyWaiting() {
  // The field stands anew: the first poll since the last battle ended.
  if (memory_console.key_mode == 1 && recording.fields.size() == recording.battles.size() &&
      TextAt(kHintColumn, 1, 15) == "矢印キー : 移動") {
    const EnemyStatus& e = enemies[current_piece];
    FieldSeen seen{};
    seen.piece = current_piece;
    seen.x = e.map_x;
    seen.y = e.map_y;
    seen.figure = TextAt(e.map_x, e.map_y, 2);
    seen.hero_x = hero.map_x;
    seen.hero_y = hero.map_y;
    seen.hero = TextAt(hero.map_x, hero.map_y, 2);
    seen.hp = static_cast<int>(current_hp);
    seen.clock_ms = memory_console.clock_ms;
    for (int r = 1; r <= kHintLastRow; ++r) {
      std::string line = TextAt(kHintColumn, r, kHintWidth);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      seen.hint += line + "|";
    }
    recording.fields.push_back(seen);
    recording.transcript.clear();
    choice_battle.prompt = nullptr;
  }
  if (QuitDue()) return 1;
  return MemoryBackend().key_waiting();
}

void RecordingBeginScreen() {
  if (recording.fields.size() > recording.battles.size() &&
      recording.beside_before_battle.size() < recording.fields.size()) {  // after the wipes
    std::string beside;
    for (int r = 0; r < kFieldRows; ++r) beside += TextAt(kFieldColumns, r, 80 - kFieldColumns);
    recording.beside_before_battle.push_back(beside);
    recording.battle_clock_ms.push_back(memory_console.clock_ms);
  }
  MemoryBackend().begin_screen();
}

int RecordingReadKey() {
  NoteBattleAtPrompt();
  if (QuitDue()) return 'q';
  return MemoryBackend().read_key();
}

// The keys pressed once those fed have run out: Enter at a battle's choice
// and its closing prompt, the retry answers (then q) at the offer of a new
// try, Enter at the figures after the King; none on the field. A prompt answered is gone for the
// player (the game keeps it until the next battle): no key goes to the field's wipes.
int IdleKey() {
  if (adventure.next_piece >= kEnemyKinds && !choice_battle.choosing) return '\n';  // the figures
  if (!choice_battle.choosing && choice_battle.prompt == nullptr) return -1;
  if (recording.hold_key != nullptr && recording.hold_key()) return -1;
  if (choice_battle.choosing) return '\n';
  NoteBattleAtPrompt();
  const bool retry = std::string(choice_battle.prompt).find("やめる") != std::string::npos;
  choice_battle.prompt = nullptr;
  if (!retry) return '\n';
  if (recording.retry_answers.empty()) return 'q';
  const int answer = recording.retry_answers[0];
  recording.retry_answers.erase(0, 1);
  return answer;
}

void RecordingSleep(int ms) {
  MemoryBackend().sleep_ms(ms);
  if (recording.after_sleep != nullptr) recording.after_sleep();
}

// Starts a recording of the next run in the directory.
void Record(const ScratchDir& dir, int quit_after_step_of = -1) {
  recording = Recording{};
  recording.dir = &dir;
  recording.quit_after_step_of = quit_after_step_of;
  static ConsoleBackend recorder;
  recorder = MemoryBackend();
  recorder.write_bytes = RecordingWrite;
  recorder.key_waiting = RecordingKeyWaiting;
  recorder.read_key = RecordingReadKey;
  recorder.begin_screen = RecordingBeginScreen;
  recorder.sleep_ms = RecordingSleep;
  UseConsoleBackend(&recorder);
  memory_console.key_source = IdleKey;
}

// The number on a line of a saved hero file (1 for the first line).
int SavedLine(const std::string& file, int line) {
  size_t at = 0;
  for (int k = 1; k < line; ++k) at = file.find('\n', at) + 1;
  return std::stoi(file.substr(at));
}

TEST_F(FieldProgramTest, AVictorySavesTheLevelAndADefeatSavesNothing) {
  dir.Write(kHeroFile, kStrongHero);
  Record(dir, kKnight);  // q once the Knight, the next piece, has stepped
  // Right and then down once the field stands: the Pawn catches the hero
  // two columns and a row from where the run started.
  MemoryFeedKey(kKeyPrefix, 1001200);
  MemoryFeedKey(kKeyRight, 1001200);
  MemoryFeedKey(kKeyPrefix, 1001400);
  MemoryFeedKey(kKeyDown, 1001400);
  EXPECT_EQ(RunFieldProgram(), 0);
  ASSERT_EQ(recording.battles.size(), 1u);
  EXPECT_EQ(recording.battles[0].hero_x, 6);
  EXPECT_EQ(recording.battles[0].hero_y, 3);
  EXPECT_NE(recording.battles[0].screen.find("Enemy View"), std::string::npos);
  EXPECT_NE(recording.battles[0].screen.find("相手を倒しました。"), std::string::npos);
  EXPECT_EQ(recording.battles[0].prompt, "処理を続けるにはENTER");
  ASSERT_EQ(recording.fields.size(), 2u);  // the field came back with the Knight
  EXPECT_EQ(recording.fields[1].figure, "騎");
  EXPECT_EQ(dir.Read(kHeroFile), recording.battles[0].saved);  // nothing saved after it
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

// Every piece starts next to the hero, from one side or another: the Pawn
// beside its start (4, 2), the later ones beside the place (4, 3) to which
// the hero steps down while the Pawn comes;
// SwordCut adds 1000 to an attack of 1, so that the hero, faster than all,
// beats each with its first blow. The award grows from piece to piece, each
// enough for a level-up: the Pawn's about 2000, the King's about 60000.
const char kNextDoorHero[] = "勇者 10 1 1 1 1 99 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4 2";
const char* const kNextDoorPieces[kEnemyKinds] = {
    "ポーン 1 兵 0 3 0 1 100 800 1 0 0 6 2",      "ナイト 2 騎 0 2 0 1 100 1700 1 0 0 4 4",
    "ビショップ 3 僧 0 2 0 1 100 3400 1 0 0 2 3", "ルーク 4 城 0 1 0 1 100 6900 1 0 0 4 2",
    "クイーン 5 后 0 1 0 1 100 13700 1 0 0 6 3",  "キング 6 王 0 1 0 1 100 25700 1 0 0 4 4",
};

class AdventureTest : public FieldProgramTest {
 protected:
  void SetUp() override {
    FieldProgramTest::SetUp();
    dir.Write(kHeroFile, kNextDoorHero);
    dir.Write("SwordCut.txt", "ソードカット 0 1 1000");
    for (int k = 0; k < kEnemyKinds; ++k) dir.Write(kEnemyFiles[k], kNextDoorPieces[k]);
    UseMemoryConsole(kMemoryMaxRows, 1000000);
    Record(dir);
  }
};

TEST_F(AdventureTest, TheSixPiecesComeInOrderAndEachVictoryIsSaved) {
  struct Piece {
    const char* name;
    const char* glyph;
    int group;
    int name_column;  // in the banner, by the piece's layout
    int x, y;         // where it stands when the field comes
  } pieces[kEnemyKinds] = {
      {"ポーン", "兵", 3, 32, 6, 2},     {"ナイト", "騎", 2, 32, 4, 4},
      {"ビショップ", "僧", 2, 30, 2, 3}, {"ルーク", "城", 1, 32, 4, 2},
      {"クイーン", "后", 1, 31, 6, 3},   {"キング", "王", 1, 32, 4, 4},
  };
  // Down during the Pawn's first wait, once the field stands (the wipes end
  // at 1001140): the Pawn steps onto the hero's old place, then follows.
  MemoryFeedKey(kKeyPrefix, 1001200);
  MemoryFeedKey(kKeyDown, 1001200);
  MemoryFeedInput(std::string(12, '\n').c_str(), 12);  // each piece's blow and closing prompt
  EXPECT_EQ(RunFieldProgram(), 0);
  ASSERT_EQ(recording.fields.size(), 6u);
  ASSERT_EQ(recording.battles.size(), 6u);
  ASSERT_EQ(recording.beside_before_battle.size(), 6u);
  for (int k = 0; k < kEnemyKinds; ++k) {
    const Piece& p = pieces[k];
    SCOPED_TRACE(p.name);
    // The field: the piece at its own place, the hero where the last fight
    // was, the hint naming the piece and the hero's level and hit points.
    const FieldSeen& field = recording.fields[k];
    EXPECT_EQ(field.piece, k);
    EXPECT_EQ(field.x, p.x);
    EXPECT_EQ(field.y, p.y);
    EXPECT_EQ(field.figure, p.glyph);
    EXPECT_EQ(field.hero_x, 4);
    EXPECT_EQ(field.hero_y, k == 0 ? 2 : 3);
    EXPECT_EQ(field.hero, "●");
    // What changes: the piece, the level, the experience (0 after each
    // level-up) and the next threshold, the items (one more a victory), the
    // skills learned so far, one a row.
    const std::string next =
        std::to_string(k == 0 ? 0 : SavedLine(recording.battles[k - 1].saved, 10));
    std::string learned;
    for (int s = 0; s < kSkillKinds; ++s)
      if (SkillLearned(s, k + 1))
        learned += (learned.empty() ? "わざ : " : "       ") + std::string(skills[s].name) + "|";
    for (int s = 0; s < kSkillKinds; ++s)
      if (!SkillLearned(s, k + 1)) learned += "|";
    EXPECT_EQ(field.hint, std::string("矢印キー : 移動|q / Esc  : 終了||相手 : ") + p.name + " (" +
                              std::to_string(k + 1) + "/6)|レベル : " + std::to_string(k + 1) +
                              "|経験値 : 0/" + next +
                              "|やくそう : " + std::to_string(kItemsAtStart + k) + "|" + learned);
    // The battle: the piece's group and banner, then the victory.
    const BattleSeen& battle = recording.battles[k];
    std::string group;
    for (int n = 0; n < p.group; ++n) group += p.glyph;
    EXPECT_EQ(battle.group, group);
    Picture banner(1);
    banner.Put(0, 0, "／　　　　  　　　　／").Put(p.name_column - 24, 0, p.name);
    EXPECT_EQ(battle.banner, banner.Row(0));
    EXPECT_NE(battle.screen.find("相手を倒しました。"), std::string::npos);
    EXPECT_EQ(battle.prompt, "処理を続けるにはENTER");
    // The file after each victory holds the new level, the start place kept.
    EXPECT_EQ(SavedLine(battle.saved, 12), k + 2);
    EXPECT_EQ(SavedLine(battle.saved, 31), 4);
    EXPECT_EQ(SavedLine(battle.saved, 32), 2);
    // The key hint went with the map under the wipe before the battle.
    EXPECT_EQ(recording.beside_before_battle[k],
              std::string(kFieldRows * (80 - kFieldColumns), ' '));
    // The closing line after the King alone.
    EXPECT_EQ(battle.transcript.find("六つの駒をすべて倒しました。") != std::string::npos,
              k == kKing);
  }
  EXPECT_EQ(dir.Read(kHeroFile), recording.battles[kKing].saved);
  // The ending: the adventure's figures on a screen of their own.
  const std::string ending = ScreenText();
  EXPECT_NE(ending.find("六つの駒をすべて倒しました。おめでとう！"), std::string::npos) << ending;
  EXPECT_NE(ending.find("起動した回数      1 回（負けてすぐやり直した 0 回）"), std::string::npos);
  EXPECT_NE(ending.find("勝ったバトル      6\n"), std::string::npos);
  EXPECT_NE(ending.find("負けたバトル      0\n"), std::string::npos);
  EXPECT_NE(ending.find("主人公のレベル    7\n"), std::string::npos);
  AdventureRecord kept{};
  const std::string progress = dir.Read(kProgressFile);
  ASSERT_EQ(ParseProgress(progress.data(), static_cast<int>(progress.size()), &kept), 1);
  EXPECT_EQ(kept.next_piece, kEnemyKinds);
  EXPECT_EQ(kept.battles_won, 6);
}

TEST_F(AdventureTest, KeysTypedBeforeTheClosingPromptDoNotAnswerIt) {
  // Three Enters typed while the Pawn's battle screen comes in: the first
  // chooses the blow that wins, the two others were typed before the prompt
  // stood and are dropped; the prompt waits for the Enter at 1 010 000.
  for (int k = 0; k < 3; ++k) MemoryFeedKey('\n', 1001500);
  MemoryFeedKey('\n', 1010000);
  EXPECT_EQ(RunFieldProgram(), 0);
  ASSERT_GE(recording.fields.size(), 2u);
  EXPECT_GE(recording.fields[1].clock_ms, 1010000);
  EXPECT_NE(recording.battles[0].transcript.find("相手を倒しました。"), std::string::npos);
  // The level line ended with its line break: the next line of the log
  // stands on a row of its own, below it.
  const std::string& shown = recording.battles[0].screen;
  EXPECT_NE(shown.find("\nレベル : 2\n"), std::string::npos) << shown;
}

TEST_F(AdventureTest, AKeyCutsShortAWipeAlreadySeenButNotTheFirst) {
  // The field's first wipes end at 1 001 140 whatever is pressed; the Pawn
  // meets the hero 130 ms later, and the wipes before its battle are the
  // second showing: x during the first of them draws the rest of it at once
  // (570 ms sooner); the second plays in full.
  MemoryFeedKey('x', 1000100);
  MemoryFeedKey('x', 1001350);
  recording.quit_after_step_of = kKnight;
  EXPECT_EQ(RunFieldProgram(), 0);
  ASSERT_GE(recording.fields.size(), 1u);
  ASSERT_GE(recording.battle_clock_ms.size(), 1u);
  EXPECT_GE(recording.fields[0].clock_ms, 1001140);
  const int64_t met = 1001140 + 130;
  // Cut at the first pause after the key (they are 30 ms apart), then the
  // wipe-out's 19 pauses in full.
  EXPECT_GE(recording.battle_clock_ms[0], 1001350 + 19 * 30);
  EXPECT_LE(recording.battle_clock_ms[0], 1001350 + 30 + 19 * 30);
  EXPECT_LT(recording.battle_clock_ms[0], met + 2 * 19 * 30);
}

TEST_F(AdventureTest, TheEndOfTheInputEndsTheFieldAtTheNextClosingPrompt) {
  // The keys end (Ctrl-D on a terminal) somewhere in the run: the battle
  // under way goes on as Enter would have it, its victory is saved, and the
  // field ends at the closing prompt, as q ends it; no later piece comes and
  // nothing more is saved.
  struct Case {
    const char* keys;  // the keys pressed before the end, one a battle's read
    size_t pieces;     // the pieces fought
  } cases[] = {
      {"", 1},         // at the Pawn's blow
      {"\n", 1},       // at the Pawn's closing prompt
      {"\n\n", 2},     // at the Knight's blow
      {"\n\n\nx", 2},  // on the Knight's closing prompt, after a letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys: \"" << c.keys << "\"");
    dir.Write(kHeroFile, kNextDoorHero);
    std::error_code ignored;
    std::filesystem::remove(kProgressFile, ignored);
    current_piece = kPawn;
    UseMemoryConsole(kMemoryMaxRows, 1000000);
    Record(dir);
    memory_console.key_source = nullptr;  // no key but those fed: then the end
    // Each key well after the one before: none waits when a prompt stands.
    for (int k = 0; c.keys[k] != 0; ++k) MemoryFeedKey(c.keys[k], 1100000 + 100000 * k);
    EXPECT_EQ(RunFieldProgram(), 0);
    EXPECT_EQ(recording.fields.size(), c.pieces);
    ASSERT_EQ(recording.battles.size(), c.pieces);
    EXPECT_EQ(SavedLine(dir.Read(kHeroFile), 12), static_cast<int>(c.pieces) + 1);  // the level
    EXPECT_EQ(dir.Read(kHeroFile), recording.battles.back().saved);
  }
}

TEST_F(AdventureTest, KeysThatEndWhileTheFieldComesInEndTheFieldAsQDoes) {
  // An Escape typed as the field comes in is dropped with the rest; when it
  // stood for the end of the keys (Ctrl-D), nothing can end the field any
  // more, so it ends at once, on the map, before the Pawn next door comes.
  struct Case {
    const char* what;
    bool later_key;  // a key comes well after the field stands
    size_t battles;
  } cases[] = {
      {"the keys end during the wipes", false, 0},
      {"an Escape during the wipes, more keys later", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write(kHeroFile, kNextDoorHero);
    std::error_code ignored;
    std::filesystem::remove(kProgressFile, ignored);
    current_piece = kPawn;
    UseMemoryConsole(kMemoryMaxRows, 1000000);
    Record(dir);
    memory_console.key_source = nullptr;
    MemoryFeedKey(kKeyEscape, 1000000);  // waiting as the wipes play
    if (c.later_key) MemoryFeedKey('x', 1100000);
    EXPECT_EQ(RunFieldProgram(), 0);
    EXPECT_EQ(recording.battles.size(), c.battles);
    if (c.battles == 0) {
      EXPECT_EQ(dir.Read(kHeroFile), kNextDoorHero);
    }
  }
}

TEST_F(AdventureTest, ADefeatAtTheThirdPieceEndsWithTheFileAsSavedAfterTheSecond) {
  // The Bishop, faster than the hero however it grew, strikes first with an
  // attack of 60000: a thousand and more against a hundred or so hit points.
  dir.Write(kEnemyFiles[kBishop], "ビショップ 3 僧 0 2 0 60000 100 3400 1 60000 0 2 2");
  MemoryFeedInput("\n\n\n\n", 4);  // the Pawn's and the Knight's blows and prompts
  EXPECT_EQ(RunFieldProgram(), 0);
  ASSERT_EQ(recording.battles.size(), 3u);
  EXPECT_EQ(recording.fields.size(), 3u);  // the field did not come back
  const BattleSeen& defeat = recording.battles[2];
  EXPECT_NE(defeat.screen.find("主人公の負けです。\n"), std::string::npos);
  EXPECT_EQ(defeat.prompt, "Enter : もう一度  b : ポーンからやり直す  q : やめる");
  EXPECT_EQ(defeat.transcript.find("相手を倒しました。"), std::string::npos);
  EXPECT_EQ(SavedLine(recording.battles[1].saved, 12), 3);
  EXPECT_EQ(defeat.saved, recording.battles[1].saved);
  EXPECT_EQ(dir.Read(kHeroFile), recording.battles[1].saved);
}

AdventureRecord SavedProgress(const ScratchDir& dir) {
  AdventureRecord kept{};
  const std::string progress = dir.Read(kProgressFile);
  EXPECT_EQ(ParseProgress(progress.data(), static_cast<int>(progress.size()), &kept), 1);
  return kept;
}

TEST_F(AdventureTest, ADefeatIsTriedAgainAtThePieceThatWonAndTheNextLaunchGoesOnThere) {
  dir.Write(kEnemyFiles[kBishop], "ビショップ 3 僧 0 2 0 60000 100 3400 1 60000 0 2 2");
  recording.retry_answers = "\n";  // again at once; then q
  EXPECT_EQ(RunFieldProgram(), 0);
  ASSERT_EQ(recording.fields.size(), 4u);
  EXPECT_EQ(recording.fields[2].piece, kBishop);
  EXPECT_EQ(recording.fields[3].piece, kBishop);  // the new try, at the piece that won
  const std::string after_knight = recording.battles[1].saved;
  EXPECT_EQ(dir.Read(kHeroFile), after_knight);
  AdventureRecord kept = SavedProgress(dir);
  EXPECT_EQ(kept.next_piece, kBishop);
  EXPECT_EQ(kept.launches, 1);
  EXPECT_EQ(kept.retries, 1);
  EXPECT_EQ(kept.battles_won, 2);
  EXPECT_EQ(kept.battles_lost, 2);
  EXPECT_EQ(kept.items, kItemsAtStart + 2);  // one a victory

  // The next launch goes on at the Bishop; b there starts over at the Pawn.
  UseMemoryConsole(kMemoryMaxRows, 5000000);
  Record(dir);
  recording.retry_answers = "b";
  EXPECT_EQ(RunFieldProgram(), 0);
  ASSERT_EQ(recording.fields.size(), 4u);
  EXPECT_EQ(recording.fields[0].piece, kBishop);
  EXPECT_EQ(recording.fields[1].piece, kPawn);
  EXPECT_EQ(recording.fields[3].piece, kBishop);
  kept = SavedProgress(dir);
  EXPECT_EQ(kept.launches, 2);
  EXPECT_EQ(kept.retries, 2);
  EXPECT_EQ(kept.battles_won, 4);
  EXPECT_EQ(kept.battles_lost, 4);
}

TEST_F(AdventureTest, AFlightBringsTheSamePieceBackWholeAtItsPlaceAndTheHeroAsItFled) {
  // Up and Enter at the Pawn's first choice: にげる. The Pawn strikes as the
  // hero goes (SwordCut's 1000 and more: the hero has 20000 hit points);
  // then the field comes back with the Pawn whole at its own place and the
  // hero with what the blow left it, and Enter beats the Pawn; q once the
  // Knight has stepped.
  const std::string hero_file = "勇者 20000 1 1 1 1 99 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4 2";
  dir.Write(kHeroFile, hero_file);
  MemoryFeedKey(kKeyPrefix, 1100000);
  MemoryFeedKey(kKeyUp, 1100000);
  MemoryFeedKey('\n', 1100000);
  recording.quit_after_step_of = kKnight;
  EXPECT_EQ(RunFieldProgram(), 0);
  ASSERT_EQ(recording.fields.size(), 3u);
  ASSERT_EQ(recording.battles.size(), 2u);
  const std::string& fled = recording.battles[0].transcript;
  EXPECT_NE(fled.find("主人公は逃げ出した。"), std::string::npos);
  EXPECT_EQ(fled.find("相手に"), std::string::npos);
  EXPECT_EQ(recording.battles[0].saved, hero_file);  // a flight saves no hero
  EXPECT_EQ(recording.fields[1].piece, kPawn);
  EXPECT_EQ(recording.fields[1].x, 6);
  EXPECT_EQ(recording.fields[1].y, 2);
  EXPECT_EQ(recording.fields[1].figure, "兵");
  EXPECT_EQ(recording.fields[0].hp, 20000);
  EXPECT_LT(recording.fields[1].hp, 20000);  // no refill on a flight
  EXPECT_NE(recording.battles[0].screen.find("主人公 HP " + std::to_string(recording.fields[1].hp) +
                                             "/20000"),
            std::string::npos);
  EXPECT_EQ(recording.fields[2].piece, kKnight);
  AdventureRecord kept = SavedProgress(dir);
  EXPECT_EQ(kept.next_piece, kKnight);
  EXPECT_EQ(kept.battles_fled, 1);
  EXPECT_EQ(kept.battles_won, 1);
  EXPECT_EQ(kept.items, kItemsAtStart + 1);  // one won
}

// A window made too small while a battle waits on the player's key, then
// large enough again, no key pressed meanwhile (the key comes only once the
// window is back): what stood while it was small, and what stands at the key.
struct WindowChange {
  bool (*waiting)();    // the wait the change comes in
  int step;             // 0: not yet; 1: small; 2: large again
  int64_t small_since;  // when it was made small
  std::string small;    // the screen just before it grew again
  std::string at_key;   // the screen when the key came
  int64_t key_ms;       // when the key came
};
WindowChange change;

bool AtThePawnsFirstChoice() {
  return choice_battle.choosing && current_piece == kPawn && choice_battle.rounds == 1;
}
bool AtTheOfferOfANewTry() {
  return choice_battle.prompt != nullptr &&
         std::string(choice_battle.prompt).find("やめる") != std::string::npos;
}

void ChangeTheWindow() {
  if (change.step == 0 && change.waiting()) {
    change.step = 1;
    change.small_since = memory_console.clock_ms;
    memory_console.screen_columns = 60;
    memory_console.screen_rows = 15;
    memory_console.repaint_pending = 1;
  } else if (change.step == 1 && memory_console.clock_ms >= change.small_since + 300) {
    change.step = 2;
    change.small = ScreenText();
    memory_console.screen_columns = 80;
    memory_console.screen_rows = 24;
    memory_console.repaint_pending = 1;
  }
}

int HoldTheKeyUntilTheWindowIsBack() {
  if (!change.waiting()) return 0;
  if (change.step < 2 || memory_console.repaint_pending) return 1;
  if (change.at_key.empty()) {
    change.at_key = ScreenText();
    change.key_ms = memory_console.clock_ms;
  }
  return 0;
}

TEST_F(AdventureTest, AResizeWhileABattleWaitsOnAKeyIsTakenUpAtOnce) {
  struct Case {
    const char* name;
    bool (*waiting)();
    const char* help;  // the help line at the key
  } cases[] = {
      {"at a choice", AtThePawnsFirstChoice, "上下キー : えらぶ  Enter : 決定"},
      {"at the offer of a new try", AtTheOfferOfANewTry,
       "Enter : もう一度  b : ポーンからやり直す  q : やめる"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(kHeroFile, kNextDoorHero);
    std::error_code ignored;
    std::filesystem::remove(kProgressFile, ignored);
    // The Bishop beats the hero at once (as in the defeat above).
    dir.Write(kEnemyFiles[kBishop], "ビショップ 3 僧 0 2 0 60000 100 3400 1 60000 0 2 2");
    current_piece = kPawn;
    choice_battle = ChoiceBattle{};  // no prompt of the case before
    UseMemoryConsole(kMemoryMaxRows, 1000000);
    Record(dir);
    change = WindowChange{};
    change.waiting = c.waiting;
    recording.after_sleep = ChangeTheWindow;
    recording.hold_key = HoldTheKeyUntilTheWindowIsBack;
    EXPECT_EQ(RunFieldProgram(), 0);
    ASSERT_EQ(change.step, 2);
    // While small: the request, alone on the screen.
    EXPECT_NE(change.small.find("画面を 80x20 以上に（今 60x15）q で終了"), std::string::npos);
    EXPECT_EQ(change.small.find("Enemy View"), std::string::npos);
    // Large again: the whole battle, drawn before the key came, at the first
    // ticks after the change.
    ASSERT_FALSE(change.at_key.empty());
    EXPECT_LT(change.key_ms, change.small_since + 300 + 100);
    std::vector<std::string> rows;
    for (size_t at = 0; at < change.at_key.size();) {
      size_t end = change.at_key.find('\n', at);
      if (end == std::string::npos) end = change.at_key.size();
      rows.push_back(change.at_key.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_GT(rows.size(), static_cast<size_t>(kHelpRow));
    EXPECT_NE(rows[0].find("___Enemy View_________"), std::string::npos);
    EXPECT_NE(rows[1].find("たたかう"), std::string::npos);
    EXPECT_EQ(rows[kStatusRow].rfind("主人公 HP ", 0), 0u) << rows[kStatusRow];
    EXPECT_EQ(rows[kHelpRow].rfind(c.help, 0), 0u) << rows[kHelpRow];
  }
}

#ifndef _WIN32
// A release folder the player may not write (a read-only medium, a system
// install), played by a player who is not root, launch after launch: the
// first save of the progress takes the hero with it to the player's own
// folder, so that the next start reads both there and a victory is never
// lost from the adventure.
TEST_F(AdventureTest, InAReadOnlyReleaseTheProgressAndTheHeroGoToThePlayersFolderTogether) {
  namespace fs = std::filesystem;
  const std::string release = dir.path(), player = dir.path() + "/player-data/chess-battle";
  MakeFolder(release + "/work");
  MakeFolder(release + "/player-data");
  fs::permissions(release + "/player-data", fs::perms::all);
  fs::permissions(release, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec);
  fs::current_path(release + "/work");
  snprintf(data_folders.folder[kPlayerFolder], kDataPathMax, "%s", player.c_str());
  snprintf(data_folders.folder[kProgramFolder], kDataPathMax, "%s", release.c_str());
  // One launch in a process of its own, as nobody when the tests run as
  // root: the exit status, then the piece the field showed first.
  // q once the piece given has stepped: away from the Pawn first, so that
  // its step does not meet the hero.
  auto launch = [&](int quit_after_step_of) {
    UseMemoryConsole(kMemoryMaxRows, 1000000);
    Record(dir, quit_after_step_of);
    if (quit_after_step_of == kPawn) {
      MemoryFeedKey(kKeyPrefix, 1001200);
      MemoryFeedKey(kKeyDown, 1001200);
    }
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
      const int status = RunFieldProgram();
      _exit(status * 10 + (recording.fields.empty() ? 9 : recording.fields[0].piece));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  };
  const std::string hero_before = dir.Read(kHeroFile);
  EXPECT_EQ(launch(kPawn), 0 + kPawn);  // q on the Pawn's map
  EXPECT_EQ(dir.Read("player-data/chess-battle/" + std::string(kProgressFile)).empty(), false);
  // The hero with it, as it was: level 1, at its own start.
  const std::string moved = dir.Read("player-data/chess-battle/" + std::string(kHeroFile));
  EXPECT_EQ(SavedLine(moved, 12), 1) << moved;
  EXPECT_EQ(SavedLine(moved, 31), 4);
  EXPECT_EQ(SavedLine(moved, 32), 2);
  EXPECT_EQ(launch(kKnight), 0 + kPawn);    // the Pawn beaten, q on the Knight's map
  EXPECT_EQ(launch(kKnight), 0 + kKnight);  // the next start: the Knight
  const std::string progress = dir.Read("player-data/chess-battle/" + std::string(kProgressFile));
  AdventureRecord kept{};
  ASSERT_EQ(ParseProgress(progress.data(), static_cast<int>(progress.size()), &kept), 1);
  EXPECT_EQ(kept.next_piece, kKnight);
  EXPECT_EQ(kept.launches, 3);
  EXPECT_EQ(kept.battles_won, 1);
  EXPECT_EQ(kept.hero_level, 2);
  // The release as it was.
  EXPECT_EQ(dir.Read(kHeroFile), hero_before);
  EXPECT_FALSE(fs::exists(release + "/" + kProgressFile));
  fs::permissions(release, fs::perms::owner_all);
  fs::current_path(release);
}
#endif

TEST_F(FieldProgramTest, AProgressFileLostTornOrOfAnotherHeroStartsANewAdventure) {
  ASSERT_EQ(LoadHeroStatus(), 1);  // the shipped hero: level 1, exp 0
  const std::string header = "chess-battle progress 1\n";
  const std::string whole = header + "3\n4\n5\n1\n6\n2\n1\n600\n1\n0\n";
  struct Case {
    const char* name;
    std::string bytes;  // the file; "-" for none, "/" for a folder in its place
    int taken;
  } cases[] = {
      {"whole", whole, 1},
      {"lost", "-", 0},
      {"a folder in its place", "/", 0},
      {"empty", "", 0},
      {"cut in its last number", whole.substr(0, whole.size() - 1), 0},
      {"cut after four lines", header + "3\n4\n5\n1\n", 0},
      {"a piece past the King", header + "7\n4\n5\n1\n6\n2\n1\n600\n1\n0\n", 0},
      {"a negative stock", header + "3\n-4\n5\n1\n6\n2\n1\n600\n1\n0\n", 0},
      {"a line more", whole + "9\n", 0},
      {"CR LF", "chess-battle progress 1\r\n3\r\n", 0},
      {"of a newer form", "chess-battle progress 2\n3\n4\n5\n1\n6\n2\n1\n600\n1\n0\n", 0},
      {"of another hero (level 4)", header + "3\n4\n5\n1\n6\n2\n1\n600\n4\n0\n", 0},
      {"of the same hero later on (exp 90)", header + "3\n4\n5\n1\n6\n2\n1\n600\n1\n90\n", 0},
      {"bytes of no form", std::string("\x81\x40\xff\x00zz", 6), 0},
  };
  const std::string hero_before = dir.Read(kHeroFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    std::filesystem::remove(kProgressFile, ignored);  // a file, or an empty folder
    if (c.bytes == "/")
      MakeFolder(kProgressFile);
    else if (c.bytes != "-")
      dir.Write(kProgressFile, c.bytes);
    EXPECT_EQ(LoadProgress(), c.taken);
    EXPECT_EQ(adventure.next_piece, c.taken ? 3 : kPawn);
    EXPECT_EQ(adventure.items, c.taken ? 4 : kItemsAtStart);
    EXPECT_EQ(adventure.battles_won, c.taken ? 6 : 0);
    if (c.bytes != "-" && c.bytes != "/") {
      EXPECT_EQ(dir.Read(kProgressFile), c.bytes);  // reading writes nothing
    }
  }
  // A torn file under the field program: the adventure starts at the Pawn,
  // the hero file untouched, and the file whole again once it is saved.
  std::error_code ignored;
  std::filesystem::remove(kProgressFile, ignored);
  dir.Write(kProgressFile, header + "3\n4\n");
  MemoryFeedKey('q', 1002000);
  EXPECT_EQ(RunFieldProgram(), 0);
  EXPECT_EQ(TextAt(enemies[kPawn].map_x, enemies[kPawn].map_y, 2), enemies[kPawn].glyph);
  EXPECT_EQ(dir.Read(kHeroFile), hero_before);
  AdventureRecord kept{};
  const std::string progress = dir.Read(kProgressFile);
  EXPECT_EQ(ParseProgress(progress.data(), static_cast<int>(progress.size()), &kept), 1);
  EXPECT_EQ(kept.next_piece, kPawn);
  EXPECT_EQ(kept.launches, 1);
}

TEST_F(FieldProgramTest, CountsAtTheLargestTheFileHoldsStayThereAndAreReadBack) {
  ASSERT_EQ(LoadHeroStatus(), 1);  // the shipped hero: level 1, exp 0
  dir.Write(kProgressFile,
            "chess-battle progress 1\n3\n3\n1000000000\n0\n3\n0\n0\n"
            "1099511627776\n1\n0\n");
  MemoryFeedKey('q', 1002000);  // a launch more, then q on the map
  EXPECT_EQ(RunFieldProgram(), 0);
  const std::string progress = dir.Read(kProgressFile);
  AdventureRecord kept{};
  ASSERT_EQ(ParseProgress(progress.data(), static_cast<int>(progress.size()), &kept), 1)
      << progress;
  EXPECT_EQ(kept.next_piece, 3);
  EXPECT_EQ(kept.launches, 1000000000);
  EXPECT_EQ(kept.seconds_played, int64_t{1} << 40);
  ASSERT_EQ(LoadProgress(), 1);  // and the next launch goes on at the Rook
  EXPECT_EQ(adventure.next_piece, 3);
}

// The key hint's rows as they stand at each pause.
std::vector<std::string> hint_at_pause;
void SnapshotHint(int ms) {
  std::string rows;
  for (int r = 0; r < kFieldRows; ++r) rows += TextAt(kFieldColumns, r, 80 - kFieldColumns) + "|";
  hint_at_pause.push_back(rows);
  MemoryBackend().sleep_ms(ms);
}

TEST_F(FieldProgramTest, TheKeyHintGoesWithTheMapRowByRowAsTheWipeCoversIt) {
  ASSERT_EQ(LoadHeroStatus() && LoadAllEnemies(), 1);
  LoadFieldMap(kFieldMapFile);
  current_piece = kPawn;
  current_hp = hero.hp_max;
  DrawFieldPicture();
  std::vector<std::string> hint(kFieldRows);  // the text right of the map, by row
  for (int r = 0; r < kFieldRows; ++r) hint[r] = TextAt(kFieldColumns, r, 80 - kFieldColumns);
  EXPECT_EQ(RowText(4).substr(kHintColumn),
            "相手 : " + std::string(enemies[kPawn].name) + " (1/6)");
  static ConsoleBackend snapshots;
  snapshots = MemoryBackend();
  snapshots.sleep_ms = SnapshotHint;
  UseConsoleBackend(&snapshots);
  hint_at_pause.clear();
  WipeIn(kFieldRows, kFieldColumns, EraseFieldHint);
  ASSERT_EQ(hint_at_pause.size(), 19u);
  const std::string blank(80 - kFieldColumns, ' ');
  for (int step = 0; step < 19; ++step) {
    // Row r goes at step 18 - r, with the run that covers the map's right end on it.
    std::string expected;
    for (int r = 0; r < kFieldRows; ++r) expected += (step < 18 - r ? hint[r] : blank) + "|";
    EXPECT_EQ(hint_at_pause[step], expected) << "step " << step;
  }
  int shown = 0;
  for (const std::string& row : hint) shown += row != blank;
  EXPECT_EQ(shown, 7);  // the keys, the pursuer, the level, the experience, the items, SwordCut
}

TEST(KeyHint, StaysInsideEightyColumnsWhateverTheNameAndTheNumbers) {
  struct Case {
    const char* name;
    const char* shown;  // the name as the hint shows it: at most 10 columns
    int level;
    uint32_t exp, next_exp;
    int items;
    const char* level_line;
    const char* exp_line;  // cut at the hint's 23 columns
  } cases[] = {
      {"ポーン", "ポーン", 1, 0, 66, 3, "レベル : 1", "経験値 : 0/66"},
      {"ビショップ", "ビショップ", 12, 310, 900, 9, "レベル : 12", "経験値 : 310/900"},
      {"ビショップ大将", "ビショップ", 65535, 4294967295u, 65500, 0, "レベル : 65535",
       "経験値 : 4294967295/655"},
      {"Aビショップ", "Aビショッ", 2, 7, 9, 1, "レベル : 2", "経験値 : 7/9"},
      {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJ", 3, 1, 1, 2, "レベル : 3", "経験値 : 1/1"},
  };
  const char* const names[kSkillKinds] = {"ソードカット", "フレイム", "大回転斬り", "ヘルフレイム",
                                          "絶対服従"};
  for (int k = 0; k < kSkillKinds; ++k)
    snprintf(skills[k].name, sizeof skills[k].name, "%s", names[k]);
  for (const Case& c : cases) {
    UseMemoryConsole(25);
    hero = HeroStatus{};
    hero.level = static_cast<uint16_t>(c.level);
    hero.exp = c.exp;
    hero.next_exp = c.next_exp;
    current_piece = kQueen;
    enemies[kQueen] = EnemyStatus{};
    snprintf(enemies[kQueen].name, sizeof enemies[kQueen].name, "%s", c.name);
    field_hint.items = c.items;
    field_hint.skills = (1u << kSkillKinds) - 1;  // all five, the longest names among them
    DrawFieldPicture();
    current_piece = kPawn;
    EXPECT_EQ(RowText(4).substr(kHintColumn), std::string("相手 : ") + c.shown + " (5/6)");
    EXPECT_EQ(RowText(5).substr(kHintColumn), c.level_line);
    EXPECT_EQ(RowText(6).substr(kHintColumn), c.exp_line);
    EXPECT_EQ(RowText(7).substr(kHintColumn), "やくそう : " + std::to_string(c.items));
    EXPECT_EQ(RowText(8).substr(kHintColumn), "わざ : ソードカット");
    EXPECT_EQ(RowText(10).substr(kHintColumn), "       大回転斬り");
    EXPECT_EQ(RowText(kHintLastRow).substr(kHintColumn), "       絶対服従");
    for (int row = 0; row < 25; ++row)
      EXPECT_EQ(memory_console.cells[row][79].writes, 0) << c.name << ", row " << row;
  }
  field_hint = FieldHint{0, 1};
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
  struct Case {
    int interactive;   // what the console says
    const char* line;  // on standard error
  } cases[] = {
      {0, "field: standard input and output must be a terminal\n"},
      {kConsoleNoCursor, "field: the terminal cannot move its cursor (TERM=dumb)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    UseMemoryConsole(60, 1000000);
    memory_console.interactive = c.interactive;
    dir.Write(kHeroFile, kStrongHero);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunFieldProgram(), kNoTerminalStatus);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    EXPECT_TRUE(ScreenBlank());
    EXPECT_EQ(memory_console.reads + memory_console.key_polls, 0);
    EXPECT_EQ(dir.Read(kHeroFile), kStrongHero);
  }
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
      {kBattleNeedColumns, kBattleNeedRows, 80, 17, kScreenSizeFits},
      {kBattleNeedColumns, kBattleNeedRows, 80, 16, kScreenSizeQuit},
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
    memory_console.screen_columns = kBattleNeedColumns;
    memory_console.screen_rows = kBattleNeedRows;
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
  EXPECT_EQ(grown_request, "               画面を 80x17 以上に（今 70x11）q で終了");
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
