// The Windows console back end's pauses: the shared running deadline
// (platform/pacing.h) on the performance counter, slept with Sleep while
// the system timer runs at 1 ms. A Sleep may end before its deadline (wine's
// do) or after it (the system timer's tick): one that ends early sleeps
// again, and an oversleep comes out of the next pause.
#pragma once

#include <cstdint>

// A count of the performance counter in nanoseconds, at frequency counts a
// second; exact for every count a running system reaches (no overflow in
// the product).
int64_t CounterToNs(int64_t count, int64_t frequency);
// The milliseconds to ask of Sleep to reach a deadline ns_left away: rounded
// up, so that the pause is never cut short by the rounding; 0 when it has
// passed.
int SleepMsFor(int64_t ns_left);

// The performance counter, in nanoseconds.
int64_t WindowsMonotonicNs();
// One pause of ms milliseconds on the running deadline.
void WindowsPause(int ms);
// The next pause starts from now (after a wait on the player).
void WindowsRestartPacing();
