// Pauses on a running deadline: each pause ends at the previous pause's end
// plus its own length, so that a small oversleep or a slow frame comes out
// of the next pause instead of adding up. A pause whose end has passed does
// not sleep. When the previous pause's end has passed by more than a stall
// (kPacingStallNs, whatever the pauses' lengths: a swapped out or stopped
// process, a frame held up by a busy machine), or after anything that waited
// on the player, the deadline starts anew from now, so that the frames after
// it are paced again rather than sent back to back.
//
// The clock is not trusted to move: no pause sleeps longer in real time than
// its own length and one tick (kPacingTickNs), whatever the clock says. A
// clock that stands still (a frozen clock under a time faker) makes each
// pause one sleep of its length; one that goes back leaves the deadline no
// further ahead than one pause; one that jumps ahead by more than a stall is
// met as a stall. The clock is passed in, so that the rule can be tried on a
// fake one.
#pragma once

#include <cstdint>

struct PacingClock {
  int64_t (*now_ns)();  // a monotonic clock, in nanoseconds (it may stand still or jump)
  // Sleeps about ns of real time (it may end early or late); gives the real
  // time it asked of the system, ns rounded up to the system's unit.
  int64_t (*sleep_ns)(int64_t ns);
};

struct Pacing {
  int64_t deadline_ns;  // when the last pause ended or should have ended
  int running;          // 0: the next pause starts from now
};

// A lateness that starts the deadline anew: longer than any frame takes,
// even on a loaded machine, and short enough that what follows a stall is
// not sent back to back for long.
constexpr int64_t kPacingStallNs = 50 * 1000000LL;
// The real sleep a pause may take beyond its length, for a sleep that ended
// early and the system's rounding: one millisecond, the sleeps' unit.
constexpr int64_t kPacingTickNs = 1000000LL;
// How late a wake-up may come after the moment it was for (a sleep's end, a
// key): something that wakes a run of pauses this soon after one of them
// ended is met at that end, where a poll after the pause's own sleep, late
// by as much, would have met it.
constexpr int64_t kPacingWakeNs = 250000LL;

// The next pause starts from now.
void PacingRestart(Pacing* p);
// One pause of ms milliseconds on the running deadline (nothing for ms <= 0).
void PacedSleep(Pacing* p, const PacingClock& clock, int ms);

// Waits up to ns of real time for something to come (set *came then: a key,
// a signal); gives the real time it waited.
typedef int64_t (*PacingWaitFn)(int64_t ns, int* came);

// Up to ticks pauses of ms each on the running deadline, slept as one wait
// that ends early when something comes; the pause under way then is slept
// to its end, so that what came is met where a pause ends, as if each pause
// had been slept alone and something looked for after each. Gives the
// pauses slept: ticks when nothing came, else from 1 to ticks (0 for ms or
// ticks <= 0). The real time slept stays within the pauses' lengths and a
// tick, whatever the clock says.
int PacedTicks(Pacing* p, const PacingClock& clock, int ms, int ticks, PacingWaitFn wait);
