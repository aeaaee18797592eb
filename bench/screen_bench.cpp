// Measures the battle screen on the terminal back end: the wall time from the
// start of the program to the standing screen, and the bytes that the drawing
// sends to the terminal. Run it with standard output on a file; it reports on
// standard error: milliseconds, bytes sent, bytes of the text the screen shows.
#include <iconv.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "data/status.h"
#include "flow/battle.h"
#include "platform/console_backend.h"
#include "platform/memory/memory_console.h"
#include "rules/random.h"

namespace {

double Milliseconds(const timespec& a, const timespec& b) {
  return (b.tv_sec - a.tv_sec) * 1000.0 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

// The UTF-8 bytes of rows 0 to 11 as the screen shows them, trailing blanks left out.
long TextBytes() {
  ResetMemoryConsole(25, 0);
  UseConsoleBackend(&MemoryBackend());
  DrawBattleScreen();
  iconv_t cd = iconv_open("UTF-8", "CP932");
  long total = 0;
  for (int row = 0; row < 12; ++row) {
    char sjis[256];
    int n = 0;
    for (int c = 0; c < kMemoryColumns; ++c) {
      const MemoryCell& cell = memory_console.cells[row][c];
      if (cell.kind == kCellContinuation) continue;
      sjis[n++] = static_cast<char>(cell.bytes[0]);
      if (cell.kind == kCellWide) sjis[n++] = static_cast<char>(cell.bytes[1]);
    }
    while (n > 0 && sjis[n - 1] == ' ') --n;
    char utf8[1024];
    char* in = sjis;
    char* out = utf8;
    size_t in_left = static_cast<size_t>(n), out_left = sizeof utf8;
    iconv(cd, &in, &in_left, &out, &out_left);
    total += out - utf8;
  }
  iconv_close(cd);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  timespec start, stood;
  clock_gettime(CLOCK_MONOTONIC, &start);
  if (argc != 2 || chdir(argv[1]) != 0) {
    fprintf(stderr, "usage: screen_bench DATA_DIR > FILE\n");
    return 2;
  }
  UseConsoleBackend(&PlatformConsoleBackend());
  if (!LoadHeroStatus() || !LoadAllEnemies() || !LoadAllSkills()) return 2;
  current_hp = hero.hp_max;
  SeedRandom(static_cast<uint32_t>(time(nullptr)));
  DrawBattleScreen();
  clock_gettime(CLOCK_MONOTONIC, &stood);
  struct stat out;
  fstat(STDOUT_FILENO, &out);
  fprintf(stderr, "%.3f %lld %ld\n", Milliseconds(start, stood),
          static_cast<long long>(out.st_size), TextBytes());
  return 0;
}
