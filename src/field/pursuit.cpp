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

namespace {
constexpr int kTickMs = 10;
constexpr int kWaitTicks = 13;
}  // namespace

int PollTick(RepaintFn repaint) {
  int met = 0;
  if (repaint != nullptr && ConsoleRepaintWanted()) met |= repaint();
  if (met & kPursuitEnded) return met;
  if (ConsoleKeyWaiting()) {
    int code = ConsoleReadKey();
    if (IsQuitKey(code)) met |= kPursuitQuitKey;
    MoveHero(code);
  }
  return met;
}

// The 13 ticks, each a poll and its sleep; the ticks whose poll would find
// nothing are slept through in one idle (on a console that can wait on its
// keys), so that the wait costs a few wake-ups rather than 13.
int PursuitWait(RepaintFn repaint) {
  int met = 0;
  for (int tick = 0; tick < kWaitTicks;) {
    met |= PollTick(repaint);
    if (met & kPursuitEnded) break;
    tick += ConsoleIdleTicks(kTickMs, kWaitTicks - tick);
  }
  return met;
}

namespace {

// An axis of the map: the step that closes a distance (enemy minus hero)
// that is positive, and the one that closes a negative one.
struct Axis {
  int (*when_positive)(EnemyStatus&);
  int (*when_negative)(EnemyStatus&);
};
constexpr Axis kColumns = {StepEnemyLeft, StepEnemyRight};  // dx
constexpr Axis kRows = {StepEnemyUp, StepEnemyDown};        // dy

// The step along the axis that closes the distance; 0 (no step) for none.
int StepToward(const Axis& axis, int distance, EnemyStatus& enemy) {
  if (distance > 0) return axis.when_positive(enemy);
  if (distance < 0) return axis.when_negative(enemy);
  return 0;
}

// One part of a move: the wait, then the step along the axis; when that is
// blocked, at once the fallback along the other axis (none when the other
// distance is 0). No step after a wait that ended the pursuit.
int PursuitPart(EnemyStatus& enemy, const Axis& axis, int distance, const Axis& other,
                int other_distance, RepaintFn repaint) {
  int met = PursuitWait(repaint);
  if (met & kPursuitEnded) return met;
  if (!StepToward(axis, distance, enemy)) StepToward(other, other_distance, enemy);
  return met;
}

}  // namespace

int ChaseHero(EnemyStatus& enemy, RepaintFn repaint) {
  const int dx = ToSigned16(static_cast<uint32_t>(enemy.map_x - hero.map_x));
  const int dy = ToSigned16(static_cast<uint32_t>(enemy.map_y - hero.map_y));

  int met = 0;
  if (dx != 0) met |= PursuitPart(enemy, kColumns, dx, kRows, dy, repaint);
  if (met & kPursuitEnded) return met;
  if (dy == 0) return met;
  if (!(dx == 0 || (abs(dx) >= 2 && abs(dy) >= abs(dx) / 2))) return met;
  return met | PursuitPart(enemy, kRows, dy, kColumns, dx, repaint);
}
