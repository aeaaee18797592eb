#include "flow/battle.h"

#include <cstdint>
#include <cstdlib>

#include "common/data_file.h"
#include "common/wrap.h"
#include "data/status.h"
#include "flow/size_request.h"
#include "platform/console.h"
#include "rules/formulas.h"
#include "rules/random.h"
#include "screen/command_menu.h"
#include "screen/enemy_view.h"
#include "screen/writer.h"

int HeroTurn() {
  ConsoleReadChar();  // the character itself is not looked at: Enter strikes
  HeroStatus& h = hero;
  EnemyStatus& pawn = enemies[kPawn];
  uint16_t damage = HeroAttackDamage(h, pawn, skills[kSwordCut]);
  WriteFormatted("相手に %u のダメージ!!\n\n", static_cast<unsigned>(damage));
  pawn.hp = ToSigned16(static_cast<uint32_t>(pawn.hp - damage));
  if (pawn.hp >= 0) return 0;

  WriteFormatted("相手を倒しました。\n");
  uint32_t before = h.exp;
  AwardExperience(h, pawn);
  WriteFormatted("経験値 %u を獲得しました。\n", static_cast<unsigned>((h.exp - before) & 0xFFFFu));
  if (h.exp > h.next_exp) {
    // At level 65535 the level stays; growth then divides by 65535.
    if (h.level < 65535) ++h.level;
    GrowStats(h);
    h.exp = 0;
    ComputeNextExp(h);
    WriteFormatted("主人公がレベルアップしました。\n");
    WriteFormatted("レベル : %u", static_cast<unsigned>(h.level));
  }
  current_hp = h.hp_max;
  return 1;
}

int EnemyTurn() {
  EnemyStatus& pawn = enemies[kPawn];
  WriteFormatted("敵 %s の攻撃\n\n", pawn.name);
  uint16_t damage = EnemyAttackDamage(hero, pawn, skills[kSwordCut]);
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

void ShowStartupFailure() {
  WriteLine("ファイルが存在しないため情報の初期化に失敗しました。");
  WriteLine("ファイルが実行ファイルと同じディレクトリ内にあるか確認してください。");
  WriteLine("ファイルが見つからない場合はもう一度ダウンロードしてください。");
  WriteLine(" 30 秒後に強制終了しますので手動で閉じないでください。");
  // Until the whole-second clock has moved on by 30: sleep through all but
  // the last second, then in short steps so that the end comes soon after the
  // clock turns. The seconds left are counted in unsigned arithmetic, exact
  // while the clock is before the end, and one sleep never passes 29 s, so no
  // step of the clock, back or forth, makes a sleep negative or overflow.
  const int64_t start = ConsoleNowSeconds();
  const int64_t end = start <= INT64_MAX - 30 ? start + 30 : INT64_MAX;
  for (int64_t now = start; now < end; now = ConsoleNowSeconds()) {
    uint64_t left = static_cast<uint64_t>(end) - static_cast<uint64_t>(now);
    uint64_t whole = left - 1 < 29 ? left - 1 : 29;
    ConsoleSleep(whole > 0 ? static_cast<int>(whole * 1000) : 50);
  }
}

void StartupFailure() {
  ReportDataFileFailure();
  ShowStartupFailure();
  exit(-1);
}

void DrawBattleScreen() {
  ConsoleBeginScreen();
  SlideInCommandBoxes();
  DrawCommandLabels();
  DrawEnemyViewFrame();
  DrawEnemyGroup(enemies[kPawn], enemies[kPawn].group_size);
  ShowTargetSelection();
  SlideInNameBanner();
}

void LoadGameData() {
  if (!LoadHeroStatus()) StartupFailure();
  if (!LoadAllEnemies()) StartupFailure();
  if (!LoadAllSkills()) StartupFailure();
  current_hp = hero.hp_max;
  SeedRandom(static_cast<uint32_t>(static_cast<uint64_t>(ConsoleNowSeconds()) & 0xFFFFFFFFu));
}

int FightPawn() {
  for (;;) {
    // The order is decided anew each round; a tie goes to the Pawn.
    if (hero.speed > enemies[kPawn].speed) {
      if (HeroTurn()) return 1;
      if (EnemyTurn()) return 0;
    } else {
      if (EnemyTurn()) return 0;
      if (HeroTurn()) return 1;
    }
  }
}

void ClosingPrompt() {
  WriteFormatted("処理を続けるにはENTER\n");
  ConsoleReadChar();
}

int RunBattleProgram() {
  LoadGameData();
  // The keys read while the request stood do not carry over to the battle.
  if (!WaitForScreenSize(kBattleNeedColumns, kBattleNeedRows)) ConsoleKeyMode(0);
  DrawBattleScreen();
  FightPawn();
  ClosingPrompt();
  return 0;
}
