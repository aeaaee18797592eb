// A PursuitWait with no keys on the terminal back end: its wall time against
// 130 ms, and the CPU time it uses, against a bare loop of as many 10 ms
// sleeps in the same process. Standard input should be a terminal or a pipe
// that stays open and quiet (e.g. `sleep 30 | pursuit_bench`).
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "field/pursuit.h"
#include "platform/console_backend.h"

namespace {
double WallMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}
double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}
}  // namespace

int main() {
  UseConsoleBackend(&PlatformConsoleBackend());
  const int kWaits = 21;
  double wall[kWaits];
  ConsoleKeyMode(1);
  double cpu_start = CpuMs(), wall_start = WallMs();
  for (double& w : wall) {
    double a = WallMs();
    PursuitWait();
    w = WallMs() - a;
  }
  double cpu = CpuMs() - cpu_start, total = WallMs() - wall_start;
  ConsoleKeyMode(0);
  double bare_start = CpuMs();
  const timespec tick = {0, 10000000};
  for (int k = 0; k < kWaits * 13; ++k) nanosleep(&tick, nullptr);
  double bare = CpuMs() - bare_start;
  std::sort(wall, wall + kWaits);
  fprintf(stderr,
          "PursuitWait: median %.2f ms, %.4f of 130 ms; CPU %.2f ms over %.0f ms of %d waits, "
          "%.3f %% of the wall time; a bare loop of %d sleeps of 10 ms %.2f ms: %.2f times that\n",
          wall[kWaits / 2], wall[kWaits / 2] / 130, cpu, total, kWaits, 100 * cpu / total,
          kWaits * 13, bare, cpu / bare);
  return 0;
}
