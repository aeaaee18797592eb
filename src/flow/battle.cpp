#include "flow/battle.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "common/wrap.h"
#include "data/status.h"
#include "flow/size_request.h"
#include "flow/startup.h"
#include "platform/console.h"
#include "rules/formulas.h"
#include "screen/command_menu.h"
#include "screen/enemy_view.h"
#include "screen/writer.h"

namespace {

BattleMessageSink message_sink = nullptr;

// A message of the turns: formatted as WriteFormatted does it, then to the
// console in one write, or to the sink.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
  char text[512];  // the longest message with its values is far shorter
  va_list args;
  va_start(args, format);
  int n = FormatText(text, static_cast<int>(sizeof text), format, args);
  va_end(args);
  if (n < 0) return;
  if (message_sink != nullptr)
    message_sink(text);
  else
    ConsoleWrite(text, n);
}

}  // namespace

void SetBattleMessageSink(BattleMessageSink sink) { message_sink = sink; }

int HeroTurn() {
  ConsoleReadChar();  // the character itself is not looked at: Enter strikes
  return HeroBlow(skills[kSwordCut]);
}

int HeroBlow(const SkillInfo& skill) {
  HeroStatus& h = hero;
  EnemyStatus& piece = enemies[current_piece];
  uint16_t damage = HeroAttackDamage(h, piece, skill);
  Say("相手に %u のダメージ!!\n\n", static_cast<unsigned>(damage));
  piece.hp = ToSigned16(static_cast<uint32_t>(piece.hp - damage));
  if (piece.hp >= 0) return 0;

  Say("相手を倒しました。\n");
  uint32_t before = h.exp;
  AwardExperience(h, piece);
  Say("経験値 %u を獲得しました。\n", static_cast<unsigned>((h.exp - before) & 0xFFFFu));
  if (LevelUpIfDue(h)) {
    Say("主人公がレベルアップしました。\n");
    Say("レベル : %u", static_cast<unsigned>(h.level));
  }
  current_hp = h.hp_max;
  return 1;
}

int EnemyTurn() {
  EnemyStatus& piece = enemies[current_piece];
  Say("敵 %s の攻撃\n\n", piece.name);
  uint16_t damage = EnemyAttackDamage(hero, piece, skills[kSwordCut]);
  Say("主人公に %u のダメージ!!\n", static_cast<unsigned>(damage));
  current_hp = Sub32(current_hp, damage);
  if (current_hp >= 0) {
    Say("残りのHP = %d\n\n", static_cast<int>(current_hp));
    return 0;
  }
  Say("残りのHP = 0\n");
  Say("主人公の負けです。\n");
  return 1;
}

void DrawBattleScreenBeforeBanner() {
  ConsoleBeginScreen();
  SlideInCommandBoxes();
  DrawCommandLabels();
  DrawEnemyViewFrame();
  const EnemyStatus& piece = enemies[current_piece];
  DrawEnemyGroup(piece, piece.group_size);
  ShowTargetSelection();
}

void DrawBattleScreen() {
  DrawBattleScreenBeforeBanner();
  SlideInBanner(enemies[current_piece]);  // SlideInNameBanner's frames, for any piece
}

int FightPiece() {
  for (;;) {
    // The order is decided anew each round; a tie goes to the piece.
    if (hero.speed > enemies[current_piece].speed) {
      if (HeroTurn()) return 1;
      if (EnemyTurn()) return 0;
    } else {
      if (EnemyTurn()) return 0;
      if (HeroTurn()) return 1;
    }
  }
}

int AskClosingPrompt() {
  WriteFormatted("処理を続けるにはENTER\n");
  return ConsoleReadChar();
}

void ClosingPrompt() { AskClosingPrompt(); }

int RunBattleProgram() {
  current_piece = kPawn;  // the battle program fights the Pawn alone
  LoadGameData();
  int size = WaitForScreenSize(kBattleNeedColumns, kBattleNeedRows);
  if (size == kScreenSizeQuit) return 0;
  // The keys read while the request stood do not carry over to the battle.
  if (size == kScreenSizeWaited) ConsoleKeyMode(0);
  DrawBattleScreenBeforeBanner();
  SlideInNameBanner();  // the last of the screen's order: the Pawn's banner
  FightPiece();
  ClosingPrompt();
  return 0;
}
