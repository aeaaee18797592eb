// The soak's figures: battles per second over ten thousand headless battles,
// and the peak resident memory after the first battle and after the last.
#include <sys/resource.h>
#include <time.h>

#include <cstdio>

#include "soak_battle.h"

namespace {
long PeakKb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}
double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}
}  // namespace

int main() {
  const int kBattles = 10000;
  double start = Seconds();
  SoakBattle(1);
  long first_peak = PeakKb(), first_resident = ResidentKb();
  int wins = 0;
  long tenth_peak = 0;
  for (int i = 2; i <= kBattles; ++i) {
    wins += SoakBattle(static_cast<uint32_t>(i) * 2654435761u).won;
    if (i == kBattles / 10) tenth_peak = PeakKb();
  }
  double elapsed = Seconds() - start;
  fprintf(stderr,
          "soak: %d battles in %.2f s, %.0f battles/s (%d won); peak memory %ld kB after the first "
          "battle, %ld kB after a thousand, %ld kB after all (resident %ld kB, then %ld kB)\n",
          kBattles, elapsed, kBattles / elapsed, wins + 1, first_peak, tenth_peak, PeakKb(),
          first_resident, ResidentKb());
  return 0;
}
