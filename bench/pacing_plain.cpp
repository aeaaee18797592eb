// A plain running deadline, for the benches to set beside the game's
// pacing: each pause ends one length after the last one's end, the first
// from now, and sleeps until the clock says so; no stall ever starts it
// anew, and a clock that stands still would hold it for good. Linked before
// the game's library, it takes the place of platform/pacing.cpp.
#include "platform/pacing.h"

void PacingRestart(Pacing* p) { p->running = 0; }

void PacedSleep(Pacing* p, const PacingClock& clock, int ms) {
  if (ms <= 0) return;
  int64_t now = clock.now_ns();
  if (!p->running) p->deadline_ns = now;
  p->running = 1;
  p->deadline_ns += static_cast<int64_t>(ms) * 1000000LL;
  while (now < p->deadline_ns) {
    clock.sleep_ns(p->deadline_ns - now);
    now = clock.now_ns();
  }
}

// A pause at a time, as without a wait on the input.
int PacedTicks(Pacing* p, const PacingClock& clock, int ms, int ticks, PacingWaitFn) {
  if (ms <= 0 || ticks <= 0) return 0;
  PacedSleep(p, clock, ms);
  return 1;
}
