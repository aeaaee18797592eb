// The time from a continue to the repainted field: the field program runs on
// a pseudo-terminal of 80 x 30 in a folder whose Pawn never reaches the hero;
// it is stopped (SIGSTOP) and continued 21 times, and each time the clock runs from the
// continue until the repaint's last figure has arrived on the terminal.
// Usage: repaint_bench FIELD_PROGRAM DATA_DIR; reports on standard output.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "pty_program.h"

namespace {

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Reads what the terminal gets until text appears after from (or the time
// runs out); false on a time-out.
bool ReadUntil(int fd, std::string* seen, size_t from, const std::string& text, double limit_ms) {
  double end = NowMs() + limit_ms;
  while (seen->find(text, from) == std::string::npos) {
    if (NowMs() > end) return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval wait = {0, 2000};
    if (select(fd + 1, &set, nullptr, nullptr, &wait) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen->append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: repaint_bench FIELD_PROGRAM DATA_DIR\n");
    return 2;
  }
  int fd;
  pid_t child = StartProgramOnPty(argv[1], argv[2], &fd);
  if (child < 0) return 2;
  const std::string hint = "q / Esc  : \xE7\xB5\x82\xE4\xBA\x86";  // the key hint's second line
  const std::string pawn = "\xE5\x85\xB5";                         // the Pawn's glyph
  std::string seen;
  if (!ReadUntil(fd, &seen, 0, hint, 5000) || !ReadUntil(fd, &seen, 0, pawn, 1000)) {
    fprintf(stderr, "the field never stood\n");
    return 1;
  }
  const int kStops = 21;
  double ms[kStops];
  int done = 0;
  for (int i = 0; i < kStops; ++i) {
    usleep(50000);
    kill(child, SIGSTOP);  // a process of its own session: a Ctrl-Z would be dropped
    int status;
    waitpid(child, &status, WUNTRACED);
    ReadUntil(fd, &seen, seen.size(), "\x01", 50);  // what the stop sent
    size_t from = seen.size();
    double start = NowMs();
    kill(child, SIGCONT);
    size_t clear = std::string::npos;
    if (!ReadUntil(fd, &seen, from, "\x1b[2J", 1000)) break;
    clear = seen.find("\x1b[2J", from);
    if (!ReadUntil(fd, &seen, clear, hint, 1000)) break;
    if (!ReadUntil(fd, &seen, seen.find(hint, clear), pawn, 1000)) break;
    ms[done++] = NowMs() - start;
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  if (done == 0) {
    fprintf(stderr, "no repaint seen\n");
    return 1;
  }
  std::sort(ms, ms + done);
  printf(
      "continue to repainted field: median %.2f ms, worst %.2f ms over %d stops (goal: under 20 "
      "ms)\n",
      ms[done / 2], ms[done - 1], done);
  return 0;
}
