// The POSIX terminal back end's pauses: the shared running deadline on the
// monotonic clock, slept for a length of real time (an absolute end on a
// clock that a time faker holds still would never come), watching standard
// input while the keys are polled (keys.cpp). A pause first sends what the
// game drew since the last one.
#include "platform/pacing.h"

#include <time.h>

#include "platform/posix/terminal.h"

namespace terminal {

namespace {

Pacing pacing = {0, 0};

const PacingClock kMonotonic = {MonotonicNs, SleepWatchingKeys};

}  // namespace

int64_t MonotonicNs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void RestartPacing() { PacingRestart(&pacing); }

void Sleep(int ms) {
  TakeNotes();
  Flush();
  ForgetKeysChecked();
  PacedSleep(&pacing, kMonotonic, ms);
}

}  // namespace terminal
