#include "platform/windows/pacing.h"

#include <windows.h>

#include "platform/pacing.h"

namespace {

Pacing pacing = {0, 0};
int64_t frequency = 0;  // counts a second, read once

// Whole milliseconds, rounded up: the time asked of Sleep.
int64_t SleepNs(int64_t ns) {
  int ms = SleepMsFor(ns);
  if (ms > 0) Sleep(static_cast<DWORD>(ms));
  return static_cast<int64_t>(ms) * 1000000LL;
}

const PacingClock kPerformanceCounter = {WindowsMonotonicNs, SleepNs};

}  // namespace

int64_t CounterToNs(int64_t count, int64_t counts_a_second) {
  const int64_t second = 1000000000LL;
  return count / counts_a_second * second + count % counts_a_second * second / counts_a_second;
}

int SleepMsFor(int64_t ns_left) {
  if (ns_left <= 0) return 0;
  const int64_t ms = (ns_left + 999999) / 1000000;
  return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
}

int64_t WindowsMonotonicNs() {
  if (frequency == 0) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);  // never fails on a system that runs XP or later
    frequency = f.QuadPart;
  }
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return CounterToNs(now.QuadPart, frequency);
}

void WindowsPause(int ms) { PacedSleep(&pacing, kPerformanceCounter, ms); }

void WindowsRestartPacing() { PacingRestart(&pacing); }
