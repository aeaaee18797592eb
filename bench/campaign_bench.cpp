// Whole campaigns of the adventure: a new hero plays run after run of the
// field program, on the in-memory console, in a scratch folder that holds the
// data files, until a run beats the King. Each run is the game's own
// RunFieldProgram: it loads the files (the hero as the last victory saved it),
// seeds the generator from the clock, which is set to a second drawn at random
// for the run, and plays the pieces in turn with no key pressed (the pursuer
// comes to the hero where it stands) and the line input at its end, so that
// every read returns at once as an Enter would, until a defeat or the King.
// The hero is carried from run to run only by the save.
//
// The campaigns are shared among one worker process per core, each in its
// own folder with its own draws of the seconds.
// Usage: campaign_bench DATA_DIR [CAMPAIGNS [SEED]]; figures on standard output.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/status.h"
#include "flow/field.h"
#include "platform/memory/memory_console.h"

namespace {

constexpr int kRunsAtMost = 2000;  // a campaign that has not won by then counts as unfinished

// Victories that earned no experience (the award's total below zero), noted
// from the message as it is written.
int zero_awards = 0;
void NotingWrite(const char* bytes, int count) {
  static const char kZero[] = "経験値 0 を獲得しました。";
  const int n = static_cast<int>(sizeof kZero - 1);
  if (count >= n && memcmp(bytes, kZero, static_cast<size_t>(n)) == 0) ++zero_awards;
  MemoryBackend().write_bytes(bytes, count);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Campaign {
  int runs;             // runs until the King fell (kRunsAtMost + 1: never)
  int fights;           // battles fought in all
  int level;            // the hero's level at the end
  int first_fight_won;  // the new hero's first battle, against the Pawn
};

struct Totals {
  long fights[kEnemyKinds] = {};        // battles against each piece
  long won[kEnemyKinds] = {};           // of them, won
  long first_fights[kEnemyKinds] = {};  // the same in the first run, the new hero's
  long first_won[kEnemyKinds] = {};
};

double Percentile(std::vector<int> values, double p) {
  std::sort(values.begin(), values.end());
  size_t k = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[k];
}

// What one worker sends back: its totals, then one record per campaign.
struct WorkerTotals {
  Totals totals;
  long runs, victories, zero_awards;
  int campaigns;
};

void WriteAllTo(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n <= 0) _exit(3);
    p += n;
    size -= static_cast<size_t>(n);
  }
}

bool ReadAllFrom(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Plays the campaigns in a folder of its own, with the files put back at the
// start of each, and sends what came of them down the pipe.
void Work(const std::vector<std::pair<std::string, std::string>>& files, int campaigns,
          unsigned seed, int fd) {
  namespace fs = std::filesystem;
  std::mt19937 seconds(seed);
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : P_tmpdir;
  std::string scratch = std::string(base) + "/campaign_XXXXXX";
  if (mkdtemp(scratch.data()) == nullptr) _exit(2);
  fs::current_path(scratch);
  static ConsoleBackend noting;
  noting = MemoryBackend();
  noting.write_bytes = NotingWrite;

  WorkerTotals sent{};
  std::vector<Campaign> done;
  for (int c = 0; c < campaigns; ++c) {
    for (const auto& file : files) std::ofstream(file.first, std::ios::binary) << file.second;
    Campaign campaign = {kRunsAtMost + 1, 0, 0, 0};
    for (int run = 1; run <= kRunsAtMost; ++run) {
      ResetMemoryConsole(25, static_cast<int64_t>(seconds()) * 1000);
      UseConsoleBackend(&noting);
      RunFieldProgram();
      ++sent.runs;
      // The run ended at the piece in the battle: beaten there (current_hp
      // below zero), or the King beaten.
      const bool all_beaten = current_piece == kKing && current_hp >= 0;
      for (int k = 0; k <= current_piece; ++k) {
        ++sent.totals.fights[k];
        const bool won = k < current_piece || all_beaten;
        sent.totals.won[k] += won;
        if (run == 1) {
          ++sent.totals.first_fights[k];
          sent.totals.first_won[k] += won;
        }
        sent.victories += won;
        if (run == 1 && k == kPawn) campaign.first_fight_won = won;
      }
      campaign.fights += current_piece + 1;
      if (all_beaten) {
        campaign.runs = run;
        break;
      }
    }
    campaign.level = hero.level;
    done.push_back(campaign);
  }
  fs::current_path("/");
  fs::remove_all(scratch);
  sent.zero_awards = zero_awards;
  sent.campaigns = campaigns;
  WriteAllTo(fd, &sent, sizeof sent);
  WriteAllTo(fd, done.data(), done.size() * sizeof(Campaign));
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    fprintf(stderr, "usage: campaign_bench DATA_DIR [CAMPAIGNS [SEED]]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path data = fs::absolute(argv[1]);
  const int campaigns = argc > 2 ? atoi(argv[2]) : 2000;
  const unsigned bench_seed =
      argc > 3 ? static_cast<unsigned>(strtoul(argv[3], nullptr, 10)) : std::random_device{}();

  // The shipped files, put back at the start of each campaign.
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(data))
    files.emplace_back(entry.path().filename().string(), ReadAll(entry.path()));

  timespec start_time;
  clock_gettime(CLOCK_MONOTONIC, &start_time);
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  const int workers = static_cast<int>(std::max(1L, std::min<long>(cores, campaigns)));
  std::vector<int> pipes;
  std::vector<pid_t> children;
  for (int w = 0; w < workers; ++w) {
    int fds[2];
    if (pipe(fds) != 0) return 2;
    const int share = campaigns / workers + (w < campaigns % workers ? 1 : 0);
    pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
      close(fds[0]);
      Work(files, share, bench_seed + static_cast<unsigned>(w) * 7919u, fds[1]);
    }
    close(fds[1]);
    pipes.push_back(fds[0]);
    children.push_back(child);
  }
  Totals totals;
  std::vector<Campaign> done;
  long all_runs = 0, victories = 0;
  for (int w = 0; w < workers; ++w) {
    WorkerTotals got;
    if (!ReadAllFrom(pipes[w], &got, sizeof got)) return 1;
    std::vector<Campaign> part(static_cast<size_t>(got.campaigns));
    if (!ReadAllFrom(pipes[w], part.data(), part.size() * sizeof(Campaign))) return 1;
    for (int k = 0; k < kEnemyKinds; ++k) {
      totals.fights[k] += got.totals.fights[k];
      totals.won[k] += got.totals.won[k];
      totals.first_fights[k] += got.totals.first_fights[k];
      totals.first_won[k] += got.totals.first_won[k];
    }
    all_runs += got.runs;
    victories += got.victories;
    zero_awards += static_cast<int>(got.zero_awards);
    done.insert(done.end(), part.begin(), part.end());
    close(pipes[w]);
    waitpid(children[w], nullptr, 0);
  }
  timespec end_time;
  clock_gettime(CLOCK_MONOTONIC, &end_time);

  const double elapsed = static_cast<double>(end_time.tv_sec - start_time.tv_sec) +
                         static_cast<double>(end_time.tv_nsec - start_time.tv_nsec) / 1e9;
  std::vector<int> runs, fights, levels;
  int first_won = 0, unfinished = 0;
  for (const Campaign& c : done) {
    runs.push_back(c.runs);
    fights.push_back(c.fights);
    levels.push_back(c.level);
    first_won += c.first_fight_won;
    unfinished += c.runs > kRunsAtMost;
  }
  printf("campaigns: %d (seed %u), %ld runs, %ld battles, in %.1f s on %d cores\n", campaigns,
         bench_seed, all_runs,
         static_cast<long>(totals.fights[0] + totals.fights[1] + totals.fights[2] +
                           totals.fights[3] + totals.fights[4] + totals.fights[5]),
         elapsed, workers);
  printf("a new hero's first battle, against the Pawn: won %.1f %%\n",
         100.0 * first_won / campaigns);
  const char* names[kEnemyKinds] = {"Pawn", "Knight", "Bishop", "Rook", "Queen", "King"};
  auto rate = [](long won, long fought) {
    return fought ? 100.0 * static_cast<double>(won) / static_cast<double>(fought) : 0.0;
  };
  printf(
      "battles against each piece, the one before just beaten in the same run; and in the\n"
      "first run alone, the new hero's:\n");
  for (int k = 0; k < kEnemyKinds; ++k)
    printf("  %-6s %8ld battles, won %5.1f %%; first run %6ld, won %5.1f %%\n", names[k],
           totals.fights[k], rate(totals.won[k], totals.fights[k]), totals.first_fights[k],
           rate(totals.first_won[k], totals.first_fights[k]));
  printf("the King beaten in run: median %.0f, 95 %% of campaigns by %.0f, at the latest %.0f%s\n",
         Percentile(runs, 0.5), Percentile(runs, 0.95), Percentile(runs, 1.0),
         unfinished ? " (some never: see below)" : "");
  if (unfinished) printf("  campaigns without the King in %d runs: %d\n", kRunsAtMost, unfinished);
  printf("battles per campaign: median %.0f; the hero's level at the end: median %.0f\n",
         Percentile(fights, 0.5), Percentile(levels, 0.5));
  printf("victories that earned no experience (the award's total below zero): %.1f %%\n",
         victories ? 100.0 * zero_awards / static_cast<double>(victories) : 0.0);
  return 0;
}
