#include "flow/battle_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/status.h"
#include "flow/adventure.h"
#include "flow/battle.h"
#include "flow/startup.h"
#include "platform/keys.h"
#include "platform/memory/memory_console.h"
#include "rules/boosts.h"
#include "rules/formulas.h"
#include "rules/random.h"
#include "screen/command_menu.h"
#include "screen/message_log.h"
#include "support.h"

namespace {

// The lines of a battle's messages as the log keeps them: each line of
// the texts, the empty ones left out.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  for (int k = 0; k < message_log.count; ++k) lines.push_back(message_log.lines[k]);
  if (message_log.partial_bytes > 0) lines.push_back(message_log.partial);
  return lines;
}

std::string captured;
void Capture(const char* text) { captured += text; }

struct Outcome {
  std::vector<std::string> lines;
  HeroStatus hero;
  int16_t piece_hp;
  int32_t hp;
  uint32_t random_state;
};

bool SameHero(const HeroStatus& a, const HeroStatus& b) {
  return a.hp_max == b.hp_max && a.attack == b.attack && a.defense == b.defense &&
         a.stat4 == b.stat4 && a.stat5 == b.stat5 && a.speed == b.speed &&
         a.next_exp == b.next_exp && a.exp == b.exp && a.level == b.level;
}

TEST(BattleWithChoices, EnterAloneFightsTheBattleProgramsRoundAgainstEachPiece) {
  ScratchDir dir;
  dir.CopyGameData();
  for (int piece = kPawn; piece < kEnemyKinds; ++piece) {
    for (uint32_t seed : {1u, 77u, 4242u}) {
      SCOPED_TRACE("piece " + std::to_string(piece) + ", seed " + std::to_string(seed));
      Outcome today, chosen;
      for (int with_choices = 0; with_choices < 2; ++with_choices) {
        UseMemoryConsole(60, 1000000);
        ASSERT_EQ(LoadHeroStatus() && LoadAllEnemies() && LoadAllSkills(), 1);
        SeedRandom(seed);
        // A hero grown as far as the campaign takes it to this piece.
        for (int k = 0; k < piece * 2; ++k) {
          ++hero.level;
          hero.exp = 400u * static_cast<uint32_t>(k);
          GrowStats(hero);
          hero.exp = 0;
        }
        hero.exp = 30u * static_cast<uint32_t>(piece);
        current_hp = hero.hp_max;
        current_piece = static_cast<EnemyKind>(piece);
        adventure = AdventureRecord{};
        adventure.items = 3;
        Outcome& o = with_choices ? chosen : today;
        if (with_choices) {
          FightWithChoices();  // no key: every read is the end of the input, an Enter
          o.lines = LogLines();
        } else {
          captured.clear();
          SetBattleMessageSink(Capture);
          FightPiece();
          SetBattleMessageSink(nullptr);
          o.lines = Lines(captured);
        }
        o.hero = hero;
        o.piece_hp = enemies[piece].hp;
        o.hp = current_hp;
        o.random_state = random_state;
      }
      ASSERT_FALSE(today.lines.empty());
      EXPECT_EQ(chosen.lines, today.lines);
      EXPECT_TRUE(SameHero(chosen.hero, today.hero));
      EXPECT_EQ(chosen.piece_hp, today.piece_hp);
      EXPECT_EQ(chosen.hp, today.hp);
      EXPECT_EQ(chosen.random_state, today.random_state);
    }
  }
  current_piece = kPawn;
}

// What stood at the second choice of the battle.
struct AtSecondChoice {
  bool seen;
  int16_t piece_hp;
  int32_t hp;
  uint16_t defense;
  int32_t timer;
  int items;
  std::vector<std::string> lines;
  std::string status;
};
AtSecondChoice second;

int SnapshotAtSecondChoice() {
  if (choice_battle.choosing && choice_battle.rounds == 2 && !second.seen) {
    second.seen = true;
    second.piece_hp = enemies[kPawn].hp;
    second.hp = current_hp;
    second.defense = hero.defense;
    second.timer = defense_boost_timer;
    second.items = adventure.items;
    second.lines = LogLines();
    second.status = RowText(kStatusRow);
  }
  return MemoryBackend().read_key();
}

// A hero faster than a Pawn of many hit points and a light blow, so that
// the first round is the hero's command, then the Pawn's blow.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseMemoryConsole(40, 1000000);
    static ConsoleBackend snapshots;
    snapshots = MemoryBackend();
    snapshots.read_key = SnapshotAtSecondChoice;
    UseConsoleBackend(&snapshots);
    second = AtSecondChoice{};
    hero = HeroStatus{};
    snprintf(hero.name, sizeof hero.name, "勇者");
    hero.level = 3;
    hero.hp_max = 40;
    hero.attack = 10;
    hero.defense = 10;
    hero.stat5 = 4;
    hero.speed = 9;
    hero.next_exp = 60000;
    enemies[kPawn] = EnemyStatus{};
    snprintf(enemies[kPawn].name, sizeof enemies[kPawn].name, "ポーン");
    enemies[kPawn].hp = 200;
    enemies[kPawn].attack = 8;
    enemies[kPawn].defense = 2;
    enemies[kPawn].stat5 = 2;
    enemies[kPawn].speed = 1;
    const SkillInfo table[kSkillKinds] = {
        {"ソードカット", 0, 2, 5},  {"フレイム", 0, 3, 8},  {"大回転斬り", 0, 4, 12},
        {"ヘルフレイム", 0, 5, 20}, {"絶対服従", 0, 6, 30},
    };
    for (int k = 0; k < kSkillKinds; ++k) skills[k] = table[k];
    current_piece = kPawn;
    current_hp = 20;
    adventure = AdventureRecord{};
    adventure.items = 3;
    attack_boost_timer = defense_boost_timer = -1;
  }
  void TearDown() override { defense_boost_timer = -1; }
  void Keys(const std::vector<int>& codes) {
    for (int code : codes) {
      if (code == kKeyUp || code == kKeyDown || code == kKeyLeft || code == kKeyRight)
        MemoryFeedKey(kKeyPrefix, 0);
      MemoryFeedKey(code, 0);
    }
  }
};

TEST_F(CommandTest, EachCommandDoesWhatItSays) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // for the first choice; Enter alone after it
    int items_before;
    int blow_skill;      // the skill whose blow the Pawn takes first, or -1
    int16_t defense;     // at the second choice
    int32_t timer;       // the defense boost's
    int items;           // the stock
    int32_t hp_gain;     // what the recovery gave, before the Pawn's blow
    const char* line;    // the first line of the log
    const char* status;  // what the status line says besides the hit points
  } cases[] = {
      {"fight", {'\n'}, 3, kSwordCut, 10, -1, 3, 0, "相手に", "やくそう 3"},
      {"fight with the third skill learned",
       {kKeyRight, kKeyRight, kKeyLeft, kKeyRight, '\n'},
       3,
       kBigRevolveSword,
       10,
       -1,
       3,
       0,
       "相手に",
       "やくそう 3"},
      {"defend",
       {kKeyDown, '\n'},
       3,
       -1,
       15,
       6,
       3,
       0,
       "主人公は身を守っている。守り 15",
       "ぼうぎょ あと 6"},
      {"item",
       {kKeyDown, kKeyDown, '\n'},
       3,
       -1,
       10,
       -1,
       2,
       20,
       "やくそうを使いました。HP が 20 回復しました。",
       "やくそう 2"},
      {"item with none left, then fight",
       {kKeyDown, kKeyDown, '\n', '\n'},
       0,
       kSwordCut,
       10,
       -1,
       0,
       0,
       "やくそうがありません。",
       "やくそう 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    hero.level = 5;  // SwordCut, Flame and BigRevolveSword learned
    adventure.items = c.items_before;
    Keys(c.keys);
    SeedRandom(99);
    // The blow the choice should strike, from the same draw.
    int expected_damage = -1;
    if (c.blow_skill >= 0) {
      expected_damage = HeroAttackDamage(hero, enemies[kPawn], skills[c.blow_skill]);
      SeedRandom(99);
    }
    FightWithChoices();
    ASSERT_TRUE(second.seen);
    EXPECT_EQ(second.defense, c.defense);
    EXPECT_EQ(second.timer, c.timer);
    EXPECT_EQ(second.items, c.items);
    ASSERT_FALSE(second.lines.empty());
    EXPECT_EQ(second.lines[0].substr(0, strlen(c.line)), c.line);
    EXPECT_NE(second.status.find(c.status), std::string::npos) << second.status;
    if (expected_damage >= 0) {
      const std::string blow = "相手に " + std::to_string(expected_damage) + " のダメージ!!";
      EXPECT_NE(std::find(second.lines.begin(), second.lines.end(), blow), second.lines.end());
      EXPECT_EQ(second.piece_hp, 200 - expected_damage);
    } else {
      EXPECT_EQ(second.piece_hp, 200);  // no blow
    }
    // The Pawn's blow follows the command: the hit points it leaves.
    int32_t pawn_blow = -1;
    for (const std::string& line : second.lines)
      if (line.rfind("主人公に ", 0) == 0) pawn_blow = std::stoi(line.substr(strlen("主人公に ")));
    ASSERT_GE(pawn_blow, 0);
    EXPECT_EQ(second.hp, 20 + c.hp_gain - pawn_blow);
    // The battle ends with the boost: the defense is given back.
    EXPECT_EQ(defense_boost_timer, -1);
    EXPECT_EQ(hero.defense, 10);
  }
}

TEST_F(CommandTest, ADefenseThatStandsEndsWithTheBattleAndKeepsALevelUpsGrowth) {
  // Round 1 defends; round 2's blow beats the Pawn (the experience term is
  // 250) and brings a level-up whose growth of the defense, with d = exp / 2
  // of about 530, is 10 and a jitter of -2 to 2.
  hero.exp = 1000;
  hero.next_exp = 0;
  hero.level = 1;
  Keys({kKeyDown, '\n', kKeyUp, '\n'});
  SeedRandom(7);
  EXPECT_EQ(FightWithChoices(), kChoiceWon);
  EXPECT_EQ(hero.level, 2);
  EXPECT_EQ(defense_boost_timer, -1);
  EXPECT_GE(hero.defense, 10 + 10 - 2);
  EXPECT_LE(hero.defense, 10 + 10 + 2);
}

// The screen as it stood at the first key read.
std::string screen_at_first_key;
int NoteScreenAtFirstKey() {
  if (screen_at_first_key.empty()) screen_at_first_key = ScreenText();
  return MemoryBackend().read_key();
}

TEST_F(CommandTest, ASpoiledPictureIsDrawnAgainWholeBeforeTheNextKey) {
  // Nothing drawn yet but what the battle draws itself; a stop or a resize
  // is noted: the whole battle stands before the key is read.
  static ConsoleBackend noting;
  noting = MemoryBackend();
  noting.read_key = NoteScreenAtFirstKey;
  UseConsoleBackend(&noting);
  screen_at_first_key.clear();
  enemies[kPawn].name_layout = 1;  // the banner shows the name
  memory_console.repaint_pending = 1;
  Keys({kKeyDown, '\n'});
  FightWithChoices();
  EXPECT_EQ(memory_console.screens_begun, 1);
  const std::vector<std::string> rows = [] {
    std::vector<std::string> r;
    size_t at = 0;
    while (at < screen_at_first_key.size()) {
      size_t end = screen_at_first_key.find('\n', at);
      r.push_back(screen_at_first_key.substr(at, end - at));
      at = end + 1;
    }
    return r;
  }();
  ASSERT_GE(rows.size(), 20u);
  EXPECT_NE(rows[0].find("___Enemy View_________"), std::string::npos);
  EXPECT_NE(rows[1].find("／>たたかう<／"), std::string::npos);
  EXPECT_NE(rows[7].find("＜　対　象　の　選　択　＞"), std::string::npos);
  EXPECT_NE(rows[9].find("ポーン"), std::string::npos);
  EXPECT_EQ(rows[12].rfind("主人公 HP 20/40  やくそう 3", 0), 0u) << rows[12];
  EXPECT_EQ(rows[19].rfind("上下キー : えらぶ", 0), 0u) << rows[19];
}

TEST_F(CommandTest, FleeingGetsAwayWithThePiecesPartingBlow) {
  Keys({kKeyUp, '\n'});  // up from たたかう comes round to にげる
  SeedRandom(5);
  EXPECT_EQ(FightWithChoices(), kChoiceFled);
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "主人公は逃げ出した。");
  EXPECT_EQ(lines[1], "敵 ポーン の攻撃");
  EXPECT_EQ(enemies[kPawn].hp, 200);
  EXPECT_LT(current_hp, 20);
  EXPECT_EQ(adventure.items, 3);  // the field takes the price
}

}  // namespace
