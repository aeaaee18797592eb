/*
 * Plays one whole battle from a single seed and measures the process's memory, so that a test can
 * repeat battles and watch for growth. SoakBattle fills the game's global records from its own
 * generator, installs a fresh in-memory console, seeds the game's generator and runs the fight. It
 * then judges the outcome from what the fight left in those same globals, so battles must run one
 * after another.
 */
#include "soak_battle.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h:
#include <psapi.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

#include "data/status.h"
#include "flow/battle.h"
#include "platform/memory/memory_console.h"
#include "rules/random.h"
#include "screen/command_menu.h"
#include "screen/enemy_view.h"

namespace {

uint32_t state;  // the soak's own generator, apart from the game's
// Both ends are included: Between(30, 60) adds a remainder of 0 to 30 to 30. The shift drops the
// low bits, which repeat soonest in a generator of this kind; high must not be below low.
int Between(int low, int high) {
  state = state * 1103515245u + 12345u;
  return low + static_cast<int>((state >> 8) % static_cast<uint32_t>(high - low + 1));
}

}  // namespace

SoakOutcome SoakBattle(uint32_t seed) {
  state = seed;
  hero = HeroStatus{};
  snprintf(hero.name, sizeof hero.name, "hero");
  hero.hp_max = static_cast<int16_t>(Between(30, 60));
  hero.attack = static_cast<uint16_t>(Between(8, 14));
  hero.defense = static_cast<uint16_t>(Between(4, 8));
  hero.stat4 = static_cast<uint16_t>(Between(3, 7));
  hero.stat5 = static_cast<uint16_t>(Between(3, 6));
  hero.speed = static_cast<uint16_t>(Between(4, 9));
  hero.level = static_cast<uint16_t>(Between(1, 3));
  hero.exp = static_cast<uint32_t>(Between(0, 100));
  hero.next_exp = static_cast<uint32_t>(Between(50, 120));
  current_piece = kPawn;  // the battle program's battle
  EnemyStatus& pawn = enemies[kPawn];
  pawn = EnemyStatus{};
  snprintf(pawn.name, sizeof pawn.name, "pawn");
  snprintf(pawn.glyph, sizeof pawn.glyph, "P");
  pawn.name_layout = static_cast<uint16_t>(Between(1, 6));
  pawn.group_size = static_cast<int16_t>(Between(1, 7));
  pawn.hp = static_cast<int16_t>(Between(30, 60));
  pawn.attack = static_cast<uint16_t>(Between(8, 16));
  pawn.defense = static_cast<uint16_t>(Between(3, 6));
  pawn.stat4 = static_cast<uint16_t>(Between(2, 12));
  pawn.stat5 = static_cast<uint16_t>(Between(2, 5));
  pawn.speed = static_cast<uint16_t>(Between(4, 9));
  SkillInfo& sword = skills[kSwordCut];
  sword = SkillInfo{};
  sword.power_mul = static_cast<uint16_t>(Between(1, 3));
  sword.power_add = static_cast<uint16_t>(Between(0, 8));

  ResetMemoryConsole(60, 0);
  UseConsoleBackend(&MemoryBackend());
  current_hp = hero.hp_max;
  SeedRandom(seed);
  DrawBattleScreen();
  int won = FightPiece();
  ClosingPrompt();
  SoakOutcome outcome;
  outcome.won = won;
  // Beaten means below zero, not at zero. A win must also leave the hero at full points, and
  // either way the menu and view positions must be the expected ones.
  outcome.sound =
      (won ? pawn.hp < 0 && current_hp == hero.hp_max : current_hp < 0 && pawn.hp >= 0) &&
      menu_x == 1 && view_x == 23;
  // Nine reads count as eight blows after a win and nine after a loss.
  outcome.blows = memory_console.reads - 1 + (won ? 0 : 1);
  return outcome;
}

long ResidentKb() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<long>(counters.WorkingSetSize / 1024);
#else
  long pages_total = 0, pages_resident = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  if (fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = -1;
  fclose(statm);
  // statm counts pages: 500 resident pages of 4096 bytes give 2000 kB.
  return pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
}
