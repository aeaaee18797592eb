// Pauses on a running deadline: each pause ends at the previous pause's end
// plus its own length, so that a small oversleep or a slow frame comes out
// of the next pause instead of adding up. A pause whose end has passed does
// not sleep. When that end has passed by more than the pause's own length
// (a stall: a swapped out or busy process), or after anything that waited
// on the player, the deadline starts anew from now, so that the frames
// after a stall are paced again rather than sent back to back.
// The clock is passed in, so that the rule can be tried on a fake one.
#pragma once

#include <cstdint>

struct PacingClock {
  int64_t (*now_ns)();                      // a monotonic clock, in nanoseconds
  void (*sleep_until_ns)(int64_t when_ns);  // sleeps until then; may end early or late
};

struct Pacing {
  int64_t deadline_ns;  // when the last pause ended or should have ended
  int running;          // 0: the next pause starts from now
};

// The next pause starts from now.
void PacingRestart(Pacing* p);
// One pause of ms milliseconds on the running deadline (nothing for ms <= 0).
void PacedSleep(Pacing* p, const PacingClock& clock, int ms);
