#include "flow/battle.h"

#include <cstdint>

#include "common/wrap.h"
#include "data/status.h"
#include "flow/size_request.h"
#include "flow/startup.h"
#include "platform/console.h"
#include "rules/formulas.h"
#include "screen/command_menu.h"
#include "screen/enemy_view.h"
#include "screen/writer.h"

int HeroTurn() {
  ConsoleReadChar();  // the character itself is not looked at: Enter strikes
  HeroStatus& h = hero;
  EnemyStatus& piece = enemies[current_piece];
  uint16_t damage = HeroAttackDamage(h, piece, skills[kSwordCut]);
  WriteFormatted("相手に %u のダメージ!!\n\n", static_cast<unsigned>(damage));
  piece.hp = ToSigned16(static_cast<uint32_t>(piece.hp - damage));
  if (piece.hp >= 0) return 0;

  WriteFormatted("相手を倒しました。\n");
  uint32_t before = h.exp;
  AwardExperience(h, piece);
  WriteFormatted("経験値 %u を獲得しました。\n", static_cast<unsigned>((h.exp - before) & 0xFFFFu));
  if (LevelUpIfDue(h)) {
    WriteFormatted("主人公がレベルアップしました。\n");
    WriteFormatted("レベル : %u", static_cast<unsigned>(h.level));
  }
  current_hp = h.hp_max;
  return 1;
}

int EnemyTurn() {
  EnemyStatus& piece = enemies[current_piece];
  WriteFormatted("敵 %s の攻撃\n\n", piece.name);
  uint16_t damage = EnemyAttackDamage(hero, piece, skills[kSwordCut]);
  WriteFormatted("主人公に %u のダメージ!!\n", static_cast<unsigned>(damage));
  current_hp = Sub32(current_hp, damage);
  if (current_hp >= 0) {
    WriteFormatted("残りのHP = %d\n\n", static_cast<int>(current_hp));
    return 0;
  }
  WriteFormatted("残りのHP = 0\n");
  WriteFormatted("主人公の負けです。\n");
  return 1;
}

void DrawBattleScreen() {
  ConsoleBeginScreen();
  SlideInCommandBoxes();
  DrawCommandLabels();
  DrawEnemyViewFrame();
  const EnemyStatus& piece = enemies[current_piece];
  DrawEnemyGroup(piece, piece.group_size);
  ShowTargetSelection();
  SlideInBanner(piece);  // SlideInNameBanner's frames, for the Pawn as for any piece
}

int FightPawn() {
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
  DrawBattleScreen();
  FightPawn();
  ClosingPrompt();
  return 0;
}
