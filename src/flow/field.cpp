// The adventure: the six pieces come one at a time, in the order of their
// files. Each stands at its own place and pursues the hero; when it reaches
// the hero the battle follows. A victory is saved and the field comes back
// with the next piece, the hero where the fight took place; a defeat, or the
// King beaten, ends the program.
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

// The field comes in: the wipes over a clear screen, then the whole picture;
// what was typed until it stands is dropped. 0 when q ended the size request.
int ShowField() {
  if (WaitForScreenSize(kFieldNeedColumns, kFieldNeedRows) == kScreenSizeQuit) return 0;
  ConsoleBeginScreen();
  WipeIn();
  WipeOut();
  DrawFieldPicture();
  while (ConsoleKeyWaiting()) ConsoleReadKey();
  return 1;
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

// The field until the pursuer meets the hero (kRoundMet), the player quits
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

// The closing prompt, answered by a whole line: what was typed on it before
// the Enter is read too, so that it does not strike the next battle's blows.
// A line typed ahead of it answers it at once, as in the battle program.
// false when the input ended instead (Ctrl-D, on a terminal).
bool AnswerClosingPrompt() {
  int c = AskClosingPrompt();
  while (c != '\n' && c != -1) c = ConsoleReadChar();
  return c != -1;
}

// The hero's record saved with the place this run started from, so that the
// next run starts there too; the hero stays where it stands in this run.
int SaveHero(uint16_t start_x, uint16_t start_y) {
  const uint16_t x = hero.map_x;
  const uint16_t y = hero.map_y;
  hero.map_x = start_x;
  hero.map_y = start_y;
  int saved = SaveHeroStatus();
  hero.map_x = x;
  hero.map_y = y;
  return saved;
}

}  // namespace

int RunFieldProgram() {
  if (!ConsoleInteractive()) {
    fputs("field: standard input and output must be a terminal\n", stderr);
    return kNoTerminalStatus;
  }
  LoadGameData();
  LoadFieldMap(kFieldMapFile);
  StartHeroOnField();  // where the file's place will not do, the map's start cell
  const uint16_t start_x = hero.map_x;
  const uint16_t start_y = hero.map_y;

  for (int piece = kPawn; piece < kEnemyKinds; ++piece) {
    current_piece = static_cast<EnemyKind>(piece);
    // The keyboard is the field's from the first frame: nothing typed is
    // echoed into the picture, and what comes before the pursuit is dropped.
    ConsoleKeyMode(1);
    if (!ShowField()) return 0;
    int outcome = PlayField();
    ConsoleKeyMode(0);  // lines again: the battle's turns read them, its messages scroll
    if (outcome & kPursuitEnded) return 0;
    if (!(outcome & kRoundMet)) {
      PlaceCursor(0, kFieldRows + 1);
      return 0;  // q or Escape: nothing saved beyond the victories before
    }

    WipeIn(EraseFieldHint);
    WipeOut();
    DrawBattleScreen();
    if (!FightPawn()) {
      AnswerClosingPrompt();  // a defeat: nothing saved
      return 0;
    }
    if (!SaveHero(start_x, start_y)) {
      WriteFormatted("\n冒険の記録を保存できませんでした（%s）。\n", strerror(save_error));
      AnswerClosingPrompt();
      return kSaveFailedStatus;
    }
    if (piece == kKing) WriteFormatted("\n六つの駒をすべて倒しました。\n");
    // At the end of the input the field ends as q ends it: no later battle
    // plays itself with nobody at the keys.
    if (!AnswerClosingPrompt()) return 0;
  }
  return 0;
}
