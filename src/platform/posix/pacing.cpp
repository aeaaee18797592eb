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

const sigset_t* idle_unblocked = nullptr;  // the mask an idle wait lets through

int64_t IdleWait(int64_t ns, int* came) { return WaitForInput(ns, idle_unblocked, came); }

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

int IdleTicks(int ms, int ticks) {
  TakeNotes();
  Flush();
  if (ticks > 1 && CanWaitForInput()) {
    // Held from the look to the wait: a signal that comes between them ends
    // the wait at once instead of waiting with it.
    HeldSignals held;
    HoldSignals(&held);
    if (NoKeyWaits() && !RepaintPending()) {
      idle_unblocked = &held.before;
      const int slept = PacedTicks(&pacing, kMonotonic, ms, ticks, IdleWait);
      ReleaseSignals(&held);
      return slept;
    }
    ReleaseSignals(&held);
  }
  PacedSleep(&pacing, kMonotonic, ms);
  return 1;
}

}  // namespace terminal
