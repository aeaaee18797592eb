// The CPU time of the field's pursuit against a bare loop of 10 ms sleeps:
// the field program runs on a pseudo-terminal of 80 x 30 that answers its
// question of how an ambiguous-width character is shown (two cells), with
// no key pressed, in a folder where the Pawn stands an odd number of columns
// from the hero (so it pursues for good and no battle comes); once its
// picture has stood for a second, its CPU time (the scheduler's own count,
// /proc/PID/schedstat, in nanoseconds) is taken over a stretch of seconds,
// beside a child that does nothing but sleep 10 ms at a time over the same
// stretch. Several rounds; the medians and their ratio.
// Usage: pursuit_cpu FIELD_PROGRAM DATA_DIR SECONDS ROUNDS; reports on standard output.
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

// The nanoseconds a process has run on a CPU, or -1.
long long CpuNs(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
  FILE* f = fopen(path, "r");
  if (f == nullptr) return -1;
  long long ns = -1;
  if (fscanf(f, "%lld", &ns) != 1) ns = -1;
  fclose(f);
  return ns;
}

// What the terminal gets for up to wait_ms, added to seen; false when the program has gone.
bool ReadFor(int fd, std::string* seen, double wait_ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(fd, &set);
  timeval wait = {0, static_cast<suseconds_t>(wait_ms * 1000)};
  if (select(fd + 1, &set, nullptr, nullptr, &wait) <= 0) return true;
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  seen->append(buffer, static_cast<size_t>(n));
  return true;
}

pid_t StartBareLoop() {
  pid_t child = fork();
  if (child == 0) {
    const timespec tick = {0, 10000000};
    for (;;) nanosleep(&tick, nullptr);
  }
  return child;
}

// One round: the CPU nanoseconds of the pursuit and of the bare loop over
// the same stretch; false when the field did not stand.
bool Round(const char* program, const char* data, double seconds, long long* field_ns,
           long long* bare_ns) {
  int fd;
  pid_t field = StartProgramOnPty(program, data, &fd);
  if (field < 0) return false;
  std::string seen;
  bool answered = false, stood = false;
  const std::string hint = "q / Esc";
  double end = NowMs() + 10000;
  while (!stood && NowMs() < end) {
    if (!ReadFor(fd, &seen, 5)) break;
    if (!answered && seen.find("\x1b[6n") != std::string::npos) {
      answered = true;
      if (write(fd, "\x1b[1;3R", 6) != 6) break;  // the square took two cells
    }
    stood = seen.find(hint) != std::string::npos;
  }
  if (stood) {
    for (double until = NowMs() + 1000; NowMs() < until;) ReadFor(fd, &seen, 5);
    pid_t bare = StartBareLoop();
    long long field_from = CpuNs(field), bare_from = CpuNs(bare);
    for (double until = NowMs() + seconds * 1000; NowMs() < until;) ReadFor(fd, &seen, 5);
    *field_ns = CpuNs(field) - field_from;
    *bare_ns = CpuNs(bare) - bare_from;
    kill(bare, SIGKILL);
    waitpid(bare, nullptr, 0);
  }
  kill(field, SIGKILL);
  waitpid(field, nullptr, 0);
  close(fd);
  return stood;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: pursuit_cpu FIELD_PROGRAM DATA_DIR SECONDS ROUNDS\n");
    return 2;
  }
  std::vector<double> field, bare, ratio;
  for (int r = 0; r < atoi(argv[4]); ++r) {
    long long f = 0, b = 0;
    if (!Round(argv[1], argv[2], atof(argv[3]), &f, &b) || b <= 0) {
      fprintf(stderr, "the field did not stand\n");
      return 1;
    }
    field.push_back(f / 1e6);
    bare.push_back(b / 1e6);
    ratio.push_back(static_cast<double>(f) / static_cast<double>(b));
  }
  for (auto* v : {&field, &bare, &ratio}) std::sort(v->begin(), v->end());
  size_t m = ratio.size() / 2;
  printf(
      "the pursuit's CPU over %s s: median %.2f ms, a bare 10 ms sleep loop %.2f ms; ratio median "
      "%.2f (%.2f to %.2f) over %zu rounds\n",
      argv[3], field[m], bare[m], ratio[m], ratio.front(), ratio.back(), ratio.size());
  return 0;
}
