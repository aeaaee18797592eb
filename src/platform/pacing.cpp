#include "platform/pacing.h"

void PacingRestart(Pacing* p) { p->running = 0; }

void PacedSleep(Pacing* p, const PacingClock& clock, int ms) {
  if (ms <= 0) return;
  const int64_t length = static_cast<int64_t>(ms) * 1000000LL;
  int64_t now = clock.now_ns();
  if (!p->running || now - (p->deadline_ns + length) > length) p->deadline_ns = now;
  p->running = 1;
  p->deadline_ns += length;
  while (now < p->deadline_ns) {  // a sleep that ends early sleeps again
    clock.sleep_until_ns(p->deadline_ns);
    now = clock.now_ns();
  }
}
