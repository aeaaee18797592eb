// Whole campaigns of the adventure, under two policies of a player: a new
// hero plays launch after launch of the field program, on the in-memory
// console, in a scratch folder that holds the data files, until a launch
// beats the King. Each launch is the game's own RunFieldProgram: it loads the
// files (the hero as the last victory saved it, the progress beside it),
// seeds the generator from the clock, which is set to a second drawn at
// random for the launch, and plays the pieces from the first not beaten. No
// key is pressed on the field (the pursuer comes to the hero where it
// stands); in a battle the policy presses the keys at each choice, Enter
// answers each closing prompt, and q the offer of a new try, so that every
// try is a launch of its own (but see the sensible player's b).
//   enter      Enter at every choice: the marker never moves
//   sensible   アイテム below a third of the hit points while the stock lasts,
//              ぼうぎょ (while none stands) against a piece whose blow is
//              stronger than the hero's, else たたかう with the best skill learned;
//              beaten three times in a row by the same piece, b at the offer of a
//              new try: from the Pawn again, to grow on the way
//
// The campaigns are shared among worker processes, each in its own folder
// with its own draws of the seconds.
// Usage: campaign_bench DATA_DIR [CAMPAIGNS [SEED [POLICY]]]; both policies
// unless one is named; figures on standard output.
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
#include "flow/adventure.h"
#include "flow/battle_choice.h"
#include "flow/field.h"
#include "platform/keys.h"
#include "platform/memory/memory_console.h"
#include "rules/boosts.h"
#include "screen/command_menu.h"

namespace {

constexpr int kLaunchesAtMost = 60;  // a campaign that has not won by then counts as unfinished
constexpr int kWorkersAtMost = 6;    // the machine is shared

enum Policy { kEnterOnly, kSensible, kPolicies };
const char* const kPolicyNames[kPolicies] = {"enter", "sensible"};
Policy policy = kEnterOnly;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The command the sensible player wants now.
int SensibleCommand() {
  const EnemyStatus& piece = enemies[current_piece];
  if (current_hp < hero.hp_max / 3 && adventure.items > 0) return kCommandItem;
  const SkillInfo& best = skills[BestSkillLearned(hero.level)];
  const double piece_blow = (piece.attack * 2.0 + 5.0) / (hero.defense ? hero.defense : 1);
  const double hero_blow = (hero.attack * static_cast<double>(best.power_mul) + best.power_add) /
                           (piece.defense ? piece.defense : 1);
  if (defense_boost_timer == -1 && piece_blow > hero_blow) return kCommandDefend;
  return kCommandFight;
}

// What one worker sends back about one campaign.
struct Campaign {
  int launches;         // launches until the King fell (kLaunchesAtMost + 1: never)
  int fights;           // battles fought in all
  int level;            // the hero's level at the end
  int first_fight_won;  // the new hero's first battle, against the Pawn
};

struct Totals {
  long fights[kEnemyKinds] = {};                     // battles against each piece
  long won[kEnemyKinds] = {};                        // of them, won
  long fled[kEnemyKinds] = {};                       // fled
  long after_level_up = 0, after_level_up_lost = 0;  // battles right after a level-up
  long others = 0, others_lost = 0;                  // the other battles
  long items_used = 0, defends = 0;                  // the sensible player's choices
  long first_tries[kEnemyKinds] = {};  // the first battle against each piece in a campaign
  long first_won[kEnemyKinds] = {};    // of them, won
  long level_sum[kEnemyKinds] = {}, attack_sum[kEnemyKinds] = {};  // the hero then
  long defense_sum[kEnemyKinds] = {}, hp_sum[kEnemyKinds] = {};
  long first_after_level_up = 0, first_after_level_up_lost = 0;  // first tries, after a level-up
  long first_others = 0, first_others_lost = 0;                  // first tries, the others
};

// The battles of the campaign as they end, noted at their prompts.
Totals totals;
int counted_battles = 0;    // battles noted so far in this campaign
int last_levelled_up = -1;  // the victory before brought a level-up (-1: no battle yet)
int first_fight_won = -1;
int tried[kEnemyKinds];  // battles against each piece so far in this campaign
int lost_in_a_row = 0;   // defeats by the piece in the battle, one after another

void NoteBattleEnd() {
  const AdventureRecord& a = adventure;
  const int ended = a.battles_won + a.battles_lost + a.battles_fled;
  if (ended == counted_battles) return;
  counted_battles = ended;
  const int won = enemies[current_piece].hp < 0 && current_hp >= 0;
  const int lost = current_hp < 0;
  ++totals.fights[current_piece];
  totals.won[current_piece] += won;
  totals.fled[current_piece] += !won && !lost;
  if (last_levelled_up == 1) {
    ++totals.after_level_up;
    totals.after_level_up_lost += lost;
  } else if (last_levelled_up == 0) {
    ++totals.others;
    totals.others_lost += lost;
  }
  if (first_fight_won < 0) first_fight_won = won;
  lost_in_a_row = lost ? lost_in_a_row + 1 : 0;
  if (tried[current_piece]++ == 0) {
    const int k = current_piece;
    ++totals.first_tries[k];
    totals.first_won[k] += won;
    totals.level_sum[k] += hero.level;
    totals.attack_sum[k] += hero.attack;
    totals.defense_sum[k] += hero.defense;
    totals.hp_sum[k] += hero.hp_max;
    if (last_levelled_up == 1) {
      ++totals.first_after_level_up;
      totals.first_after_level_up_lost += lost;
    } else if (last_levelled_up == 0) {
      ++totals.first_others;
      totals.first_others_lost += lost;
    }
  }
  if (won) last_levelled_up = choice_battle.levelled_up;
}

// The player's next key, as the back end asks for it.
int PolicyKey() {
  const ChoiceBattle& b = choice_battle;
  if (b.choosing) {
    int wanted = policy == kSensible ? SensibleCommand() : kCommandFight;
    if (b.command != wanted) return kKeyDown;
    if (policy == kSensible && wanted == kCommandFight && b.skill != BestSkillLearned(hero.level))
      return kKeyRight;
    if (wanted == kCommandItem) ++totals.items_used;
    if (wanted == kCommandDefend) ++totals.defends;
    return '\n';
  }
  if (b.prompt != nullptr) {
    // A prompt answered is gone for the player (the game keeps it until the
    // next battle): no key goes to the field's wipes nor to its pursuit.
    NoteBattleEnd();
    const bool retry = strstr(b.prompt, "q : ") != nullptr;
    choice_battle.prompt = nullptr;
    if (!retry) return '\n';
    if (policy == kSensible && lost_in_a_row >= 3) {
      lost_in_a_row = 0;
      return 'b';
    }
    return 'q';
  }
  return adventure.next_piece >= kEnemyKinds ? '\n' : -1;  // Enter at the figures after the King
}

double Percentile(std::vector<int> values, double p) {
  std::sort(values.begin(), values.end());
  size_t k = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[k];
}

struct WorkerTotals {
  Totals totals;
  long launches;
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
  static ConsoleBackend player;
  player = MemoryBackend();

  WorkerTotals sent{};
  std::vector<Campaign> done;
  for (int c = 0; c < campaigns; ++c) {
    for (const auto& entry : fs::directory_iterator(scratch)) fs::remove(entry.path());
    for (const auto& file : files) std::ofstream(file.first, std::ios::binary) << file.second;
    Campaign campaign = {kLaunchesAtMost + 1, 0, 0, 0};
    counted_battles = 0;
    last_levelled_up = -1;
    first_fight_won = -1;
    lost_in_a_row = 0;
    for (int& t : tried) t = 0;
    for (int launch = 1; launch <= kLaunchesAtMost; ++launch) {
      ResetMemoryConsole(25, static_cast<int64_t>(seconds()) * 1000);
      UseConsoleBackend(&player);
      memory_console.key_source = PolicyKey;
      RunFieldProgram();
      ++sent.launches;
      if (adventure.next_piece == kEnemyKinds) {
        campaign.launches = launch;
        break;
      }
    }
    campaign.fights = counted_battles;
    campaign.level = hero.level;
    campaign.first_fight_won = first_fight_won > 0;
    done.push_back(campaign);
  }
  fs::current_path("/");
  fs::remove_all(scratch);
  sent.totals = totals;
  sent.campaigns = campaigns;
  WriteAllTo(fd, &sent, sizeof sent);
  WriteAllTo(fd, done.data(), done.size() * sizeof(Campaign));
  _exit(0);
}

int RunPolicy(const std::vector<std::pair<std::string, std::string>>& files, int campaigns,
              unsigned bench_seed) {
  timespec start_time;
  clock_gettime(CLOCK_MONOTONIC, &start_time);
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  const int workers =
      static_cast<int>(std::max(1L, std::min<long>({cores, kWorkersAtMost, campaigns})));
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
  Totals all;
  std::vector<Campaign> done;
  long launches = 0;
  for (int w = 0; w < workers; ++w) {
    WorkerTotals got;
    if (!ReadAllFrom(pipes[w], &got, sizeof got)) return 1;
    std::vector<Campaign> part(static_cast<size_t>(got.campaigns));
    if (!ReadAllFrom(pipes[w], part.data(), part.size() * sizeof(Campaign))) return 1;
    for (int k = 0; k < kEnemyKinds; ++k) {
      all.fights[k] += got.totals.fights[k];
      all.won[k] += got.totals.won[k];
      all.fled[k] += got.totals.fled[k];
      all.first_tries[k] += got.totals.first_tries[k];
      all.first_won[k] += got.totals.first_won[k];
      all.level_sum[k] += got.totals.level_sum[k];
      all.attack_sum[k] += got.totals.attack_sum[k];
      all.defense_sum[k] += got.totals.defense_sum[k];
      all.hp_sum[k] += got.totals.hp_sum[k];
    }
    all.first_after_level_up += got.totals.first_after_level_up;
    all.first_after_level_up_lost += got.totals.first_after_level_up_lost;
    all.first_others += got.totals.first_others;
    all.first_others_lost += got.totals.first_others_lost;
    all.after_level_up += got.totals.after_level_up;
    all.after_level_up_lost += got.totals.after_level_up_lost;
    all.others += got.totals.others;
    all.others_lost += got.totals.others_lost;
    all.items_used += got.totals.items_used;
    all.defends += got.totals.defends;
    launches += got.launches;
    done.insert(done.end(), part.begin(), part.end());
    close(pipes[w]);
    waitpid(children[w], nullptr, 0);
  }
  timespec end_time;
  clock_gettime(CLOCK_MONOTONIC, &end_time);
  const double elapsed = static_cast<double>(end_time.tv_sec - start_time.tv_sec) +
                         static_cast<double>(end_time.tv_nsec - start_time.tv_nsec) / 1e9;
  std::vector<int> runs, fights, levels;
  int first_won = 0, unfinished = 0, within30 = 0;
  for (const Campaign& c : done) {
    runs.push_back(c.launches);
    fights.push_back(c.fights);
    levels.push_back(c.level);
    first_won += c.first_fight_won;
    unfinished += c.launches > kLaunchesAtMost;
    within30 += c.launches <= 30;
  }
  long battles = 0;
  for (int k = 0; k < kEnemyKinds; ++k) battles += all.fights[k];
  auto rate = [](long part, long whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
  };
  printf("policy %s: %d campaigns (seed %u), %ld launches, %ld battles, in %.1f s on %d workers\n",
         kPolicyNames[policy], campaigns, bench_seed, launches, battles, elapsed, workers);
  printf("  a new hero's first battle, against the Pawn: won %.1f %%\n",
         100.0 * first_won / campaigns);
  const char* names[kEnemyKinds] = {"Pawn", "Knight", "Bishop", "Rook", "Queen", "King"};
  printf("  each piece: its battles, won, fled; the first try at it, won; the hero then (mean)\n");
  for (int k = 0; k < kEnemyKinds; ++k) {
    const double n = all.first_tries[k] ? static_cast<double>(all.first_tries[k]) : 1.0;
    printf(
        "  %-6s %7ld, won %5.1f %%, fled %4.1f %%; first %5ld, won %5.1f %%;"
        " level %.1f, hp %.0f, attack %.1f, defense %.1f\n",
        names[k], all.fights[k], rate(all.won[k], all.fights[k]), rate(all.fled[k], all.fights[k]),
        all.first_tries[k], rate(all.first_won[k], all.first_tries[k]), all.level_sum[k] / n,
        all.hp_sum[k] / n, all.attack_sum[k] / n, all.defense_sum[k] / n);
  }
  printf("  the King beaten within 30 launches: %.1f %% of campaigns\n",
         100.0 * within30 / campaigns);
  printf("  the King beaten in launch: median %.0f, 95 %% of campaigns by %.0f%s\n",
         Percentile(runs, 0.5), Percentile(runs, 0.95),
         unfinished ? " (later than the last launch played counts as never)" : "");
  if (unfinished)
    printf("  campaigns without the King in %d launches: %d\n", kLaunchesAtMost, unfinished);
  printf(
      "  (the campaign's first battle in neither; a defeat leaves the mark of the victory "
      "before)\n");
  printf("  battles lost right after a level-up %.1f %% (%ld), the others %.1f %% (%ld)\n",
         rate(all.after_level_up_lost, all.after_level_up), all.after_level_up,
         rate(all.others_lost, all.others), all.others);
  printf(
      "  first tries at a piece lost right after a level-up %.1f %% (%ld), the others %.1f %%"
      " (%ld)\n",
      rate(all.first_after_level_up_lost, all.first_after_level_up), all.first_after_level_up,
      rate(all.first_others_lost, all.first_others), all.first_others);
  printf("  battles per campaign: median %.0f; the hero's level at the end: median %.0f\n",
         Percentile(fights, 0.5), Percentile(levels, 0.5));
  if (policy == kSensible)
    printf("  choices per battle: item %.2f, defend %.2f\n",
           static_cast<double>(all.items_used) / static_cast<double>(battles ? battles : 1),
           static_cast<double>(all.defends) / static_cast<double>(battles ? battles : 1));
  fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) {
    fprintf(stderr, "usage: campaign_bench DATA_DIR [CAMPAIGNS [SEED [enter|sensible]]]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path data = fs::absolute(argv[1]);
  const int campaigns = argc > 2 ? atoi(argv[2]) : 1000;
  const unsigned bench_seed =
      argc > 3 ? static_cast<unsigned>(strtoul(argv[3], nullptr, 10)) : std::random_device{}();
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(data))
    files.emplace_back(entry.path().filename().string(), ReadAll(entry.path()));
  for (int p = 0; p < kPolicies; ++p) {
    if (argc > 4 && strcmp(argv[4], kPolicyNames[p]) != 0) continue;
    policy = static_cast<Policy>(p);
    if (RunPolicy(files, campaigns, bench_seed) != 0) return 1;
  }
  return 0;
}
