#include "platform/pacing.h"

namespace {

// a - b, wrapping modulo 2^64 as the clock's values may (no signed overflow).
int64_t Difference(int64_t a, int64_t b) {
  const uint64_t d = static_cast<uint64_t>(a) - static_cast<uint64_t>(b);
  return d <= 0x7FFFFFFFFFFFFFFFull ? static_cast<int64_t>(d)
                                    : -static_cast<int64_t>(~d) - 1;  // ~d = -d - 1
}

int64_t Later(int64_t t, int64_t by) {
  return static_cast<int64_t>(static_cast<uint64_t>(t) + static_cast<uint64_t>(by));
}

}  // namespace

void PacingRestart(Pacing* p) { p->running = 0; }

void PacedSleep(Pacing* p, const PacingClock& clock, int ms) {
  if (ms <= 0) return;
  const int64_t length = static_cast<int64_t>(ms) * 1000000LL;
  int64_t now = clock.now_ns();
  if (!p->running || Difference(now, p->deadline_ns) > kPacingStallNs) p->deadline_ns = now;
  p->running = 1;
  p->deadline_ns = Later(p->deadline_ns, length);
  // A clock that went back: the pause ends one length from now at the latest.
  if (Difference(p->deadline_ns, now) > length) p->deadline_ns = Later(now, length);
  int64_t budget = length + kPacingTickNs;  // the real sleep left to this pause
  for (;;) {
    int64_t left = Difference(p->deadline_ns, now);
    if (left > budget) left = budget;
    if (left <= 0) return;
    budget -= clock.sleep_ns(left);
    const int64_t later = clock.now_ns();
    // A sleep that ends early sleeps again; a clock that stood still or went
    // back through a sleep cannot say how early, and the sleep was the pause.
    if (Difference(later, now) <= 0) return;
    now = later;
  }
}
