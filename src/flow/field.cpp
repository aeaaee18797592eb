#include "flow/field.h"

#include <cstdio>
#include <cstring>

#include "data/status.h"
#include "field/map.h"
#include "field/movement.h"
#include "field/round.h"
#include "flow/battle.h"
#include "flow/size_request.h"
#include "flow/startup.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/wipes.h"
#include "screen/writer.h"

const char* const kFieldMapFile = "field_map.txt";

namespace {

// After a stop or a resize: the whole picture again, once the screen is
// large enough for it.
int RepaintField() {
  if (WaitForScreenSize(kFieldNeedColumns, kFieldNeedRows) == kScreenSizeQuit) return kPursuitEnded;
  ConsoleBeginScreen();
  DrawFieldPicture();
  return 0;
}

// Keys that wait between two rounds: directions move the hero; true when q
// or Escape ends the field.
bool QuitBetweenRounds() {
  while (ConsoleKeyWaiting()) {
    int code = ConsoleReadKey();
    if (IsQuitKey(code)) return true;
    MoveHero(code);
  }
  return false;
}

// The field until a pursuer meets the hero (kRoundMet), the player quits
// (kPursuitQuitKey) or the pursuit ended (kPursuitEnded).
int PlayField() {
  if (PursuerMeetsHero()) return kRoundMet;
  for (;;) {
    if (QuitBetweenRounds()) return kPursuitQuitKey;
    int round = FieldRound(RepaintField);
    if (round & (kRoundMet | kPursuitEnded)) return round;
    if (round & kPursuitQuitKey) return kPursuitQuitKey;
  }
}

}  // namespace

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
  if (WaitForScreenSize(kFieldNeedColumns, kFieldNeedRows) == kScreenSizeQuit) return 0;
  ConsoleBeginScreen();
  WipeIn();
  WipeOut();
  DrawFieldPicture();
  while (ConsoleKeyWaiting()) ConsoleReadKey();

  int outcome = PlayField();
  ConsoleKeyMode(0);  // the battle's messages scroll: the field is not drawn again
  if (outcome & kPursuitEnded) return 0;
  if (!(outcome & kRoundMet)) {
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
