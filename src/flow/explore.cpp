#include "flow/explore.h"

#include <cstdio>
#include <cstring>

#include "field/map.h"
#include "field/movement.h"
#include "field/pursuit.h"
#include "flow/battle.h"
#include "flow/size_request.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/wipes.h"
#include "screen/writer.h"

const char* const kFieldMapFile = "field_map.txt";
int quit_requested = 0;

namespace {

const EnemyKind kPursuers[] = {kPawn};  // in the order they move each round

bool IsQuitKey(int code) { return code == 'q' || code == 'Q' || code == kKeyEscape; }

// Whether the pursuit's ticks read q or Escape since the flags were cleared.
bool QuitKeyRead() {
  return pursuit_keys_read[static_cast<unsigned char>('q')] ||
         pursuit_keys_read[static_cast<unsigned char>('Q')] || pursuit_keys_read[kKeyEscape];
}

void DrawFigure(uint16_t x, uint16_t y, const char* picture) {
  if (PlaceCursor(x, y)) WriteFormatted("%s", picture);
}

// The field's picture from the state it shows: the map, the key hint, every
// figure at its place.
void DrawFieldPicture() {
  DrawFieldMap();
  PlaceCursor(56, 1);
  WriteFormatted("矢印キー : 移動");
  PlaceCursor(56, 2);
  WriteFormatted("q / Esc  : 終了");
  DrawFigure(hero.map_x, hero.map_y, "●");
  for (EnemyKind kind : kPursuers)
    DrawFigure(enemies[kind].map_x, enemies[kind].map_y, enemies[kind].glyph);
}

// After a stop or a resize: the whole picture again, once the screen is
// large enough for it.
void RepaintField() {
  WaitForScreenSize(kFieldNeedColumns, kFieldNeedRows);
  ConsoleBeginScreen();
  DrawFieldPicture();
}

// Keys that wait between two rounds: directions move the hero, q or Escape
// ends the field.
void ReadKeysBetweenRounds() {
  if (QuitKeyRead()) quit_requested = 1;
  while (!quit_requested && ConsoleKeyWaiting()) {
    int code = ConsoleReadKey();
    if (IsQuitKey(code)) quit_requested = 1;
    MoveHero(code);
  }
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
  if (!ConsoleInteractive()) {
    fputs("field: standard input and output must be a terminal\n", stderr);
    return kNoTerminalStatus;
  }
  LoadGameData();
  LoadFieldMap(kFieldMapFile);
  const uint16_t start_x = hero.map_x;
  const uint16_t start_y = hero.map_y;

  // The keyboard is the field's from the first frame: nothing typed is
  // echoed into the picture, and what comes before the pursuit is dropped.
  ConsoleKeyMode(1);
  WaitForScreenSize(kFieldNeedColumns, kFieldNeedRows);
  ConsoleBeginScreen();
  WipeIn();
  WipeOut();
  DrawFieldPicture();
  repaint_field = RepaintField;

  while (ConsoleKeyWaiting()) ConsoleReadKey();
  quit_requested = 0;
  for (unsigned char& flag : pursuit_keys_read) flag = 0;
  bool met = false;
  for (EnemyKind kind : kPursuers) met = met || EnemyMeetsHero(enemies[kind]);
  while (!met) {
    ReadKeysBetweenRounds();
    if (quit_requested) break;
    met = FieldRound() == 1;
  }
  repaint_field = nullptr;  // the battle's messages scroll: they are not drawn again
  ConsoleKeyMode(0);
  if (!met) {
    PlaceCursor(0, kFieldRows + 1);
    return 0;  // q or Escape: nothing saved
  }

  WipeIn();
  WipeOut();
  DrawBattleScreen();
  int status = 0;
  if (FightPawn()) {
    hero.map_x = start_x;  // the next run starts where this one did
    hero.map_y = start_y;
    if (!SaveHeroStatus()) {
      WriteFormatted("\n冒険の記録を保存できませんでした（%s）。\n", strerror(save_error));
      status = kSaveFailedStatus;
    }
  }
  ClosingPrompt();
  return status;
}
