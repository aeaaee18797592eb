#include "flow/battle_choice.h"

#include <cstdarg>
#include <cstdio>

#include "flow/adventure.h"
#include "flow/battle.h"
#include "flow/size_request.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "rules/boosts.h"
#include "screen/command_menu.h"
#include "screen/enemy_view.h"
#include "screen/message_log.h"
#include "screen/writer.h"

ChoiceBattle choice_battle;

namespace {

// The turns' messages, as the log takes them.
void ToLog(const char* text) {
  AddToMessageLog(text);
  DrawChoiceStatus();
}

// The help under the log: the keys, and the skill たたかう uses.
void DrawHelp() {
  char line[160];
  const ChoiceBattle& b = choice_battle;
  if (!b.choosing) {
    DrawLogAreaRow(kHelpRow, b.prompt != nullptr ? b.prompt : "");
    return;
  }
  int n = snprintf(line, sizeof line, "上下キー : えらぶ  Enter : 決定");
  if (b.command == kCommandFight && n > 0 && n < static_cast<int>(sizeof line))
    snprintf(line + n, sizeof line - static_cast<size_t>(n), "  左右キー : わざ「%s」",
             skills[b.skill].name);
  DrawLogAreaRow(kHelpRow, line);
}

// A step to the next learned skill, by direction (-1 or 1), round the list.
void NextSkill(int direction) {
  int k = choice_battle.skill;
  for (int tries = 0; tries < kSkillKinds; ++tries) {
    k = (k + direction + kSkillKinds) % kSkillKinds;
    if (SkillLearned(k, hero.level)) break;
  }
  choice_battle.skill = k;
}

// The player's command: the marker moves with up and down, the skill with
// left and right on たたかう, Enter chooses (so does the end of the input).
int ChooseCommand() {
  ChoiceBattle& b = choice_battle;
  b.choosing = 1;
  DrawCommandMarker(b.command, 1);
  DrawChoiceStatus();
  for (;;) {
    int code = WaitForBattleKey();
    if (code == kQuitCode) {
      b.choosing = 0;
      return kQuitCode;
    }
    if (code == -1 || IsEnterKey(code)) break;
    int moved = 0;
    if (code == kKeyUp || code == kKeyDown) moved = code == kKeyUp ? -1 : 1;
    if (moved != 0) {
      DrawCommandMarker(b.command, 0);
      b.command = (b.command + moved + kCommands) % kCommands;
      DrawCommandMarker(b.command, 1);
      DrawHelp();
    } else if ((code == kKeyLeft || code == kKeyRight) && b.command == kCommandFight) {
      NextSkill(code == kKeyLeft ? -1 : 1);
      DrawHelp();
    }
  }
  b.choosing = 0;
  DrawHelp();
  return b.command;
}

// The round's step of a defense boost that stands.
void StepDefenseBoost() {
  if (defense_boost_timer != -1) TickDefenseBoost();
}

// The boost ends with the battle: its steps run on until the stat is given
// back; what grew on it since the last look (a level-up's growth) is kept.
void EndDefenseBoost(int grown) {
  if (defense_boost_timer == -1) return;
  while (defense_boost_timer != -1) TickDefenseBoost();
  int defense = hero.defense + grown;
  hero.defense = static_cast<uint16_t>(defense < 0 ? 0 : (defense > 65535 ? 65535 : defense));
}

// After a command that could not be carried out the marker goes back to
// たたかう, which always can.
void MarkFight() {
  DrawCommandMarker(choice_battle.command, 0);
  choice_battle.command = kCommandFight;
}

enum TurnResult { kTurnGoesOn, kTurnWon, kTurnLost, kTurnFled, kTurnQuit };

// The hero's turn: a command chosen and carried out. A command that cannot
// be carried out (no item left, the defense standing already) says so and
// the choice comes again.
int HeroChoiceTurn(int* grown) {
  for (;;) {
    int command = ChooseCommand();
    if (command == kQuitCode) return kTurnQuit;
    if (command == kCommandFight) {
      const uint16_t before = hero.defense;
      const uint16_t level = hero.level;
      int beaten = HeroBlow(skills[choice_battle.skill]);
      // A level-up grows the stats; the defense's growth outlives the boost.
      *grown = hero.defense - before;
      if (hero.level != level) {
        choice_battle.levelled_up = 1;
        EndMessageLogLine();  // the level line ends with its line break
      }
      if (beaten) return kTurnWon;
      StepDefenseBoost();
      return kTurnGoesOn;
    }
    if (command == kCommandDefend) {
      if (defense_boost_timer != -1) {
        SayInBattle("もう身を守っています。\n");
        MarkFight();
        continue;
      }
      TickDefenseBoost();  // armed: the defense saved
      StepDefenseBoost();  // and this round's step raises it
      SayInBattle("主人公は身を守っている。守り %u\n", static_cast<unsigned>(hero.defense));
      return kTurnGoesOn;
    }
    if (command == kCommandItem) {
      if (adventure.items <= 0) {
        SayInBattle("やくそうがありません。\n");
        MarkFight();
        continue;
      }
      const int32_t before = current_hp;
      RecoverHalfHp();
      --adventure.items;
      SayInBattle("やくそうを使いました。HP が %d 回復しました。\n",
                  static_cast<int>(current_hp - before));
      StepDefenseBoost();
      return kTurnGoesOn;
    }
    SayInBattle("主人公は逃げ出した。\n");
    return kTurnFled;
  }
}

}  // namespace

void SayInBattle(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  AddToMessageLog(text);
  DrawChoiceStatus();
}

void ShowBattlePrompt(const char* prompt) {
  choice_battle.prompt = prompt;
  DrawHelp();
}

int IsEnterKey(int code) { return code == '\n' || code == '\r'; }

void DrawChoiceStatus() {
  const EnemyStatus& piece = enemies[current_piece];
  const ChoiceBattle& b = choice_battle;
  char line[200];
  int hp = current_hp < 0 ? 0 : static_cast<int>(current_hp);
  int n = snprintf(line, sizeof line, "主人公 HP %d/%d  やくそう %d", hp,
                   static_cast<int>(hero.hp_max), adventure.items);
  if (n > 0 && defense_boost_timer != -1 && n < static_cast<int>(sizeof line))
    n += snprintf(line + n, sizeof line - static_cast<size_t>(n), "  ぼうぎょ あと %d",
                  static_cast<int>(defense_boost_timer));
  int piece_hp = piece.hp < 0 ? 0 : piece.hp;
  if (n > 0 && n < static_cast<int>(sizeof line))
    snprintf(line + n, sizeof line - static_cast<size_t>(n), "%*s%s HP %d/%d", n < 46 ? 46 - n : 2,
             "", piece.name, piece_hp, static_cast<int>(b.piece_hp));
  DrawLogAreaRow(kStatusRow, line);
  DrawHelp();
}

int RepaintChoiceBattle() {
  if (WaitForScreenSize(kFieldNeedColumns, kFieldNeedRows) == kScreenSizeQuit) return 0;
  ConsoleBeginScreen();
  for (int16_t box = 1; box <= 4; ++box) DrawCommandBox(box);
  DrawCommandLabelsAtRest();
  DrawEnemyViewFrame();
  const EnemyStatus& piece = enemies[current_piece];
  DrawEnemyGroup(piece, piece.group_size);
  DrawTargetSelectionAtRest();
  DrawNameBanner(piece);
  if (choice_battle.choosing) DrawCommandMarker(choice_battle.command, 1);
  DrawMessageLog();
  DrawChoiceStatus();
  return 1;
}

int WaitForBattleKey() {
  for (;;) {
    if (ConsoleRepaintWanted() && !RepaintChoiceBattle()) return kQuitCode;
    if (ConsoleKeyWaiting() || ConsoleKeysEnded()) return ConsoleReadKey();  // -1 at the end
    ConsoleIdleTicks(10, 100);  // polled every 10 ms, slept through while nothing comes
  }
}

int WaitForEnterKey() {
  while (ConsoleKeyWaiting()) ConsoleReadKey();
  for (;;) {
    int code = WaitForBattleKey();
    if (code == -1 || code == kQuitCode || IsEnterKey(code)) return code;
  }
}

int FightWithChoices() {
  ChoiceBattle& b = choice_battle;
  b = ChoiceBattle{};
  b.command = kCommandFight;
  b.skill = kSwordCut;
  b.piece_hp = enemies[current_piece].hp;
  b.level_before = hero.level;
  ClearMessageLog();
  SetBattleMessageSink(ToLog);
  DrawMessageLog();
  DrawChoiceStatus();
  int grown = 0;
  int result = kTurnGoesOn;
  while (result == kTurnGoesOn) {
    ++b.rounds;
    // The order is decided anew each round; a tie goes to the piece.
    const bool hero_first = hero.speed > enemies[current_piece].speed;
    if (!hero_first && EnemyTurn()) {
      result = kTurnLost;
      break;
    }
    result = HeroChoiceTurn(&grown);
    if (result == kTurnFled) {
      // The piece strikes once more as the hero turns its back.
      if (EnemyTurn()) result = kTurnLost;
      break;
    }
    if (result != kTurnGoesOn) break;
    if (hero_first && EnemyTurn()) result = kTurnLost;
    DrawChoiceStatus();
  }
  SetBattleMessageSink(nullptr);
  EndDefenseBoost(result == kTurnWon ? grown : 0);
  DrawChoiceStatus();
  if (result == kTurnQuit) return kChoiceQuit;
  if (result == kTurnWon) return kChoiceWon;
  return result == kTurnFled ? kChoiceFled : kChoiceLost;
}
