// The time from the Enter that answers the closing prompt after a victory to
// the next piece standing on the map: the field program runs on a
// pseudo-terminal of 80 x 30 in a folder whose hero beats any piece with one
// blow; Enter is pressed until each closing prompt, and the clock runs from
// the Enter that answers it until the next piece's glyph, the last thing the
// field's picture draws, has arrived. Twice a run (Pawn to Knight, Knight to
// Bishop), over several runs, each from the hero file as the folder first held it.
// Usage: next_piece_bench FIELD_PROGRAM DATA_DIR RUNS; reports on standard output.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_program.h"

namespace {

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Reads what the terminal gets for up to wait_ms, adding it to seen; false
// when the program has gone.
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

bool ReadUntil(int fd, std::string* seen, size_t from, const std::string& text, double limit_ms) {
  double end = NowMs() + limit_ms;
  while (seen->find(text, from) == std::string::npos) {
    if (NowMs() > end || !ReadFor(fd, seen, 2)) return false;
  }
  return true;
}

const std::string kPrompt =
    "\xE5\x87\xA6\xE7\x90\x86\xE3\x82\x92\xE7\xB6\x9A\xE3\x81\x91\xE3\x82\x8B"
    "\xE3\x81\xAB\xE3\x81\xAF"
    "ENTER";                                 // the closing prompt, in UTF-8
const std::string kKnight = "\xE9\xA8\x8E";  // the Knight's glyph
const std::string kBishop = "\xE5\x83\xA7";  // the Bishop's glyph

const std::string kBlow = "\xE7\x9B\xB8\xE6\x89\x8B\xE3\x81\xAB";  // "相手に", a hero's blow

// Once the battle screen comes, one Enter for each hero turn, the next only once the blow has come,
// so that none is typed ahead, until the closing prompt stands; then the Enter that answers it. The
// time from that Enter until the glyph has come, or -1.
double ToNextPiece(int fd, std::string* seen, const std::string& glyph) {
  if (!ReadUntil(fd, seen, seen->size(), "Enemy View", 30000)) return -1;
  for (int turn = 0; turn < 100; ++turn) {
    size_t from = seen->size();
    if (write(fd, "\r", 1) != 1) return -1;
    if (!ReadUntil(fd, seen, from, kBlow, 30000)) return -1;
    for (int k = 0; k < 10; ++k) ReadFor(fd, seen, 10);
    if (seen->find(kPrompt, from) != std::string::npos) break;
  }
  size_t after = seen->size();
  double start = NowMs();
  if (write(fd, "\r", 1) != 1) return -1;
  if (!ReadUntil(fd, seen, after, glyph, 5000)) return -1;
  return NowMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: next_piece_bench FIELD_PROGRAM DATA_DIR RUNS\n");
    return 2;
  }
  const int runs = atoi(argv[3]);
  const std::string hero_file = std::string(argv[2]) + "/Hero_Status_Info.txt";
  std::stringstream hero;
  hero << std::ifstream(hero_file, std::ios::binary).rdbuf();
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    std::ofstream(hero_file, std::ios::binary) << hero.str();
    int fd;
    pid_t child = StartProgramOnPty(argv[1], argv[2], &fd);
    if (child < 0) return 2;
    std::string seen;
    for (const std::string* glyph : {&kKnight, &kBishop}) {
      double t = ToNextPiece(fd, &seen, *glyph);
      if (t < 0) {
        fprintf(stderr, "run %d: the next piece never stood\n", run);
        break;
      }
      ms.push_back(t);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    close(fd);
  }
  if (ms.empty()) return 1;
  std::sort(ms.begin(), ms.end());
  printf(
      "closing prompt's Enter to the next piece on the map: median %.1f ms, from %.1f to %.1f ms "
      "over %zu victories (the two wipes pause 38 x 30 ms = 1140 ms)\n",
      ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
  return 0;
}
