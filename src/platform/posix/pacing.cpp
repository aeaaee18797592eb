// The POSIX terminal back end's pauses: the shared running deadline on the
// monotonic clock, slept for a length of real time (an absolute end on a
// clock that a time faker holds still would never come), which keys.cpp
// counts for the keys' own waits. A pause first sends what the game drew
// since the last one.
#include "platform/pacing.h"

#include <time.h>

#include "platform/posix/terminal.h"

namespace terminal {

namespace {

Pacing pacing = {0, 0};

const PacingClock kMonotonic = {MonotonicNs, SleepCounted};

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
  PacedSleep(&pacing, kMonotonic, ms);
}

}  // namespace terminal
