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

// Where the next pause runs from: the previous pause's end, or now when the
// deadline is not running, after a stall, or when the clock went back past it.
int64_t PacingStart(Pacing* p, int64_t now) {
  if (!p->running || Difference(now, p->deadline_ns) > kPacingStallNs) p->deadline_ns = now;
  p->running = 1;
  if (Difference(p->deadline_ns, now) > 0) p->deadline_ns = now;
  return p->deadline_ns;
}

// Sleeps from now to end, within *budget of real sleep, which it lowers.
void SleepTo(const PacingClock& clock, int64_t end, int64_t now, int64_t* budget) {
  for (;;) {
    int64_t left = Difference(end, now);
    if (left > *budget) left = *budget;
    if (left <= 0) return;
    *budget -= clock.sleep_ns(left);
    const int64_t later = clock.now_ns();
    // A sleep that ends early sleeps again; a clock that stood still or went
    // back through a sleep cannot say how early, and the sleep was the pause.
    if (Difference(later, now) <= 0) return;
    now = later;
  }
}

// The longest run of pauses taken as one wait: their lengths add up to no
// more than about a day, far from the clock's limits.
constexpr int64_t kLongestWaitNs = 86400LL * 1000000000LL;

}  // namespace

void PacingRestart(Pacing* p) { p->running = 0; }

void PacedSleep(Pacing* p, const PacingClock& clock, int ms) {
  if (ms <= 0) return;
  const int64_t length = static_cast<int64_t>(ms) * 1000000LL;
  const int64_t now = clock.now_ns();
  p->deadline_ns = Later(PacingStart(p, now), length);
  int64_t budget = length + kPacingTickNs;  // the real sleep left to this pause
  SleepTo(clock, p->deadline_ns, now, &budget);
}

int PacedTicks(Pacing* p, const PacingClock& clock, int ms, int ticks, PacingWaitFn wait) {
  if (ms <= 0 || ticks <= 0) return 0;
  const int64_t length = static_cast<int64_t>(ms) * 1000000LL;
  const int64_t most = kLongestWaitNs / length;
  if (ticks > most) ticks = most < 1 ? 1 : static_cast<int>(most);
  const int64_t whole = length * ticks;
  int64_t now = clock.now_ns();
  const int64_t start = PacingStart(p, now);
  const int64_t lead = Difference(now, start);  // how late the ticks begin (a slow frame)
  const int64_t began = now;
  int64_t budget = whole + kPacingTickNs;  // the real sleep left to these pauses
  int64_t waited = 0;                      // the real time waited so far
  for (;;) {
    int64_t left = Difference(Later(start, whole), now);
    if (left > budget) left = budget;
    if (left <= 0) break;
    int came = 0;
    const int64_t asked = wait(left, &came);
    budget -= asked;
    waited += asked;
    const int64_t later = clock.now_ns();
    if (came) {
      // The pause under way ends the wait. A clock that stood still, went
      // back or jumped ahead cannot say how far the wait got: the real time
      // waited does.
      int64_t in_wait = Difference(later, began);
      if (in_wait < waited || in_wait > waited + kPacingStallNs) in_wait = waited;
      // A key that woke it as a tick ended, or a moment after (the time a
      // wake-up takes), is met there, as a poll after that tick's sleep met
      // it; any later one where the tick under way ends.
      int64_t done = (lead + in_wait - kPacingWakeNs + length - 1) / length;
      if (done < 1) done = 1;
      if (done > ticks) done = ticks;
      p->deadline_ns = Later(start, done * length);
      int64_t rest = done * length + kPacingTickNs - waited;  // its real sleep
      SleepTo(clock, p->deadline_ns, later, &rest);
      return static_cast<int>(done);
    }
    if (Difference(later, now) <= 0) break;  // the clock stood still: the wait was the pauses
    now = later;
  }
  p->deadline_ns = Later(start, whole);
  return ticks;
}
