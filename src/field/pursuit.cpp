// dx and dy (enemy minus hero, signed 16-bit) are taken once, when the call
// begins; the fallbacks and the vertical decision use them even after the
// hero has moved. The vertical part runs when dy is not 0 and either dx is 0
// or |dx| >= 2 and |dy| >= |dx| / 2. A blocked step is followed at once by
// its fallback, across to the other axis, when that axis has a distance.
#include "field/pursuit.h"

#include <cstdlib>

#include "common/wrap.h"
#include "field/movement.h"
#include "platform/console.h"
#include "platform/keys.h"

int PollTick(RepaintFn repaint) {
  int met = 0;
  if (repaint != nullptr && ConsoleRepaintWanted()) met |= repaint();
  if (met & kPursuitEnded) return met;
  if (ConsoleKeyWaiting()) {
    int code = ConsoleReadKey();
    if (IsQuitKey(code)) met |= kPursuitQuitKey;
    MoveHero(code);
  }
  ConsoleSleep(10);
  return met;
}

int PursuitWait(RepaintFn repaint) {
  int met = 0;
  for (int tick = 0; tick < 13 && !(met & kPursuitEnded); ++tick) met |= PollTick(repaint);
  return met;
}

int ChaseHero(EnemyStatus& enemy, RepaintFn repaint) {
  const int dx = ToSigned16(static_cast<uint32_t>(enemy.map_x - hero.map_x));
  const int dy = ToSigned16(static_cast<uint32_t>(enemy.map_y - hero.map_y));

  int met = 0;
  if (dx != 0) {
    met |= PursuitWait(repaint);
    if (met & kPursuitEnded) return met;
    int moved = dx > 0 ? StepEnemyLeft(enemy) : StepEnemyRight(enemy);
    if (!moved) {
      if (dy > 0) StepEnemyUp(enemy);
      if (dy < 0) StepEnemyDown(enemy);
    }
  }

  if (dy == 0) return met;
  if (!(dx == 0 || (abs(dx) >= 2 && abs(dy) >= abs(dx) / 2))) return met;
  met |= PursuitWait(repaint);
  if (met & kPursuitEnded) return met;
  int moved = dy > 0 ? StepEnemyUp(enemy) : StepEnemyDown(enemy);
  if (!moved) {
    if (dx > 0) StepEnemyLeft(enemy);
    if (dx < 0) StepEnemyRight(enemy);
  }
  return met;
}
