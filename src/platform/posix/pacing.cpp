// The POSIX terminal back end's pauses: the shared running deadline on the
// monotonic clock, slept with clock_nanosleep for a length of real time (an
// absolute end on a clock that a time faker holds still would never come).
// A pause first sends what the game drew since the last one.
#include "platform/pacing.h"

#include <errno.h>
#include <time.h>

#include "platform/posix/terminal.h"

namespace terminal {

namespace {

Pacing pacing = {0, 0};

// A signal's handler (a resize, a continue) cuts a sleep short: the rest is slept.
int64_t SleepNs(int64_t ns) {
  struct timespec left = {static_cast<time_t>(ns / 1000000000LL),
                          static_cast<long>(ns % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
  return ns;
}

const PacingClock kMonotonic = {MonotonicNs, SleepNs};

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
