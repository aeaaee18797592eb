// The battle screen on a terminal: the battle program runs on a
// pseudo-terminal of 80 x 30 that answers its question of how an
// ambiguous-width character is shown (one cell, as most terminals do), and
// the clock runs from the clearing that starts the screen until the cursor
// shows for the first line, once the screen stands. Also the bytes the
// terminal got for it.
// Usage: terminal_screen_bench BATTLE_PROGRAM DATA_DIR RUNS; reports on
// standard output.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pty_program.h"

namespace {

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// One run: the milliseconds from the clearing to the shown cursor, and the
// bytes in between; false when the screen did not stand within 5 s.
bool Run(const char* program, const char* data, double* ms, size_t* bytes) {
  int fd;
  pid_t child = StartProgramOnPty(program, data, &fd);
  if (child < 0) return false;
  std::string seen;
  double cleared = -1, stood = -1, end = NowMs() + 5000;
  size_t cleared_at = 0;
  bool answered = false;
  while (stood < 0 && NowMs() < end) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval wait = {0, 1000};
    if (select(fd + 1, &set, nullptr, nullptr, &wait) <= 0) continue;
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    if (!answered && seen.find("\x1b[6n") != std::string::npos) {
      answered = true;
      if (write(fd, "\x1b[1;2R", 6) != 6) break;  // the square took one cell
    }
    size_t clear = answered ? seen.find("\x1b[2J", seen.find("\x1b[6n")) : std::string::npos;
    if (cleared < 0 && clear != std::string::npos) {
      cleared = NowMs();
      cleared_at = clear;
    }
    if (cleared >= 0 && seen.find("\x1b[?25h", cleared_at) != std::string::npos) stood = NowMs();
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(fd);
  if (stood < 0) return false;
  *ms = stood - cleared;
  *bytes = seen.find("\x1b[?25h", cleared_at) - cleared_at;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: terminal_screen_bench BATTLE_PROGRAM DATA_DIR RUNS\n");
    return 2;
  }
  std::vector<double> times;
  size_t bytes = 0;
  for (int k = 0; k < atoi(argv[3]); ++k) {
    double ms;
    if (!Run(argv[1], argv[2], &ms, &bytes)) {
      fprintf(stderr, "the screen did not stand\n");
      return 1;
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  double median = times[times.size() / 2];
  printf(
      "on a terminal: standing screen median %.1f ms over %zu runs, %.4f of the 520 ms of "
      "sleeps; %zu bytes\n",
      median, times.size(), median / 520, bytes);
  return 0;
}
