#include "flow/explore.h"

#include "field/map.h"
#include "field/movement.h"
#include "field/pursuit.h"
#include "flow/battle.h"
#include "platform/console.h"
#include "screen/wipes.h"
#include "screen/writer.h"

const char* const kFieldMapFile = "field_map.txt";
int quit_requested = 0;

namespace {

const EnemyKind kPursuers[] = {kPawn};  // in the order they move each round

// The keys go through the pursuit's waits to MoveHero, which drops what is
// not a direction; the field watches them on the way for q and Escape.
const ConsoleBackend* underlying = nullptr;
ConsoleBackend watching;

int WatchedReadKey() {
  int code = underlying->read_key();
  if (code == 'q' || code == 'Q' || code == 27) quit_requested = 1;
  return code;
}

void WatchKeys(bool on) {
  if (on) {
    underlying = CurrentConsoleBackend();
    watching = *underlying;
    watching.read_key = WatchedReadKey;
    UseConsoleBackend(&watching);
  } else if (underlying != nullptr) {
    UseConsoleBackend(underlying);
    underlying = nullptr;
  }
}

void DrawFigure(uint16_t x, uint16_t y, const char* picture) {
  if (PlaceCursor(x, y)) WriteFormatted("%s", picture);
}

// Keys that wait between two rounds: directions move the hero, q or Escape
// ends the field.
void ReadKeysBetweenRounds() {
  while (!quit_requested && ConsoleKeyWaiting()) MoveHero(ConsoleReadKey());
}

}  // namespace

int EnemyMeetsHero(const EnemyStatus& enemy) {
  return enemy.map_x == hero.map_x && enemy.map_y == hero.map_y;
}

int FieldRound() {
  for (EnemyKind kind : kPursuers) {
    ChaseHero(enemies[kind]);
    if (EnemyMeetsHero(enemies[kind])) return 1;
  }
  return 0;
}

int RunFieldProgram() {
  LoadGameData();
  LoadFieldMap(kFieldMapFile);
  const uint16_t start_x = hero.map_x;
  const uint16_t start_y = hero.map_y;

  ConsoleBeginScreen();
  WipeIn();
  WipeOut();
  DrawFieldMap();
  PlaceCursor(56, 1);
  WriteFormatted("矢印キー : 移動");
  PlaceCursor(56, 2);
  WriteFormatted("q / Esc  : 終了");
  DrawFigure(hero.map_x, hero.map_y, "●");
  for (EnemyKind kind : kPursuers)
    DrawFigure(enemies[kind].map_x, enemies[kind].map_y, enemies[kind].glyph);

  quit_requested = 0;
  ConsoleKeyMode(1);
  WatchKeys(true);
  bool met = false;
  for (EnemyKind kind : kPursuers) met = met || EnemyMeetsHero(enemies[kind]);
  while (!met) {
    ReadKeysBetweenRounds();
    if (quit_requested) break;
    met = FieldRound() == 1;
  }
  WatchKeys(false);
  ConsoleKeyMode(0);
  if (!met) {
    PlaceCursor(0, kFieldRows + 1);
    return 0;  // q or Escape: nothing saved
  }

  WipeIn();
  WipeOut();
  DrawBattleScreen();
  if (FightPawn()) {
    hero.map_x = start_x;  // the next run starts where this one did
    hero.map_y = start_y;
    SaveHeroStatus();
  }
  ClosingPrompt();
  return 0;
}
