// The POSIX terminal back end's pauses: the shared running deadline on the
// monotonic clock, slept with clock_nanosleep. A pause first sends what the
// game drew since the last one.
#include "platform/pacing.h"

#include <errno.h>
#include <time.h>

#include "platform/posix/terminal.h"

namespace terminal {

namespace {

Pacing pacing = {0, 0};

void SleepUntilNs(int64_t when_ns) {
  struct timespec until = {static_cast<time_t>(when_ns / 1000000000LL),
                           static_cast<long>(when_ns % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

const PacingClock kMonotonic = {MonotonicNs, SleepUntilNs};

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
