// Times the battle program's screen as a piped run shows it, for two builds
// side by side: each program is started with standard output on a pipe
// (standard input and error on /dev/null), in the data folder, under
// LANG=C.UTF-8, and the time
// from the first byte it sends to the first battle message (the piece's
// attack or the hero's blow, whichever comes first) is taken on the
// monotonic clock as the bytes arrive. The programs take turns, run after
// run, so that both meet the same load. Prints one line per program: the
// median over the runs and its ratio to the sleeps that pace the screen.
//
//   pacing_timer [-n NICE] DATA_DIR RUNS PAUSES_MS NAME=PROGRAM...
//
// With -n, the programs run at that niceness (the timer at its own).
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The first message's opening bytes in UTF-8 (the program runs under
// C.UTF-8): "敵 " and "相手に".
const char kEnemyTurn[] = "\xe6\x95\xb5 ";
const char kHeroTurn[] = "\xe7\x9b\xb8\xe6\x89\x8b\xe3\x81\xab";

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One run: the milliseconds, or a negative value when it failed.
int niceness = 0;  // the programs' niceness over the timer's

double TimeOneRun(const char* program, const char* data) {
  int out[2];
  if (pipe(out) != 0) return -1;
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(data) != 0) _exit(2);
    if (niceness != 0 && nice(niceness) == -1) _exit(2);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    execl(program, program, static_cast<char*>(nullptr));
    _exit(2);
  }
  close(out[1]);
  std::string seen;
  double first = -1, message = -1;
  char chunk[65536];
  for (;;) {
    ssize_t got = read(out[0], chunk, sizeof chunk);
    if (got <= 0) break;
    double now = NowMs();
    if (first < 0) first = now;
    if (message >= 0) continue;
    size_t from = seen.size() < 8 ? 0 : seen.size() - 8;  // a message cut in two
    seen.append(chunk, static_cast<size_t>(got));
    if (seen.find(kEnemyTurn, from) != std::string::npos ||
        seen.find(kHeroTurn, from) != std::string::npos)
      message = now;
  }
  close(out[0]);
  waitpid(child, nullptr, 0);
  return message < 0 ? -1 : message - first;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && strcmp(argv[1], "-n") == 0) {
    niceness = atoi(argv[2]);
    argc -= 2;
    argv += 2;
  }
  if (argc < 5) {
    fprintf(stderr, "usage: pacing_timer [-n NICE] DATA_DIR RUNS PAUSES_MS NAME=PROGRAM...\n");
    return 2;
  }
  const char* data = argv[1];
  const int runs = atoi(argv[2]);
  const double pauses = atof(argv[3]);
  const int programs = argc - 4;
  std::vector<std::string> names, paths;
  for (int p = 0; p < programs; ++p) {
    const char* arg = argv[4 + p];
    const char* equals = strchr(arg, '=');
    names.push_back(equals != nullptr ? std::string(arg, equals) : std::string(arg));
    paths.push_back(equals != nullptr ? std::string(equals + 1) : std::string(arg));
  }
  std::vector<std::vector<double>> times(static_cast<size_t>(programs));
  for (int r = 0; r < runs; ++r) {
    for (int p = 0; p < programs; ++p) {
      double ms = TimeOneRun(paths[static_cast<size_t>(p)].c_str(), data);
      if (ms < 0) {
        fprintf(stderr, "%s: no first message\n", paths[static_cast<size_t>(p)].c_str());
        return 1;
      }
      times[static_cast<size_t>(p)].push_back(ms);
    }
  }
  for (int p = 0; p < programs; ++p) {
    std::vector<double>& t = times[static_cast<size_t>(p)];
    std::sort(t.begin(), t.end());
    double median = t[t.size() / 2];
    printf("  %-16s median %6.1f ms (%.1f to %.1f) over %d runs: %.4f of the %.0f ms of sleeps\n",
           names[static_cast<size_t>(p)].c_str(), median, t.front(), t.back(), runs,
           median / pauses, pauses);
  }
  return 0;
}
