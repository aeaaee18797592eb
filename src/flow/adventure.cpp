/*
 * Keeps the campaign's progress in a small text file beside the hero's record. LoadProgress starts
 * a fresh record and replaces it only when ParseProgress accepts the whole file and its level and
 * experience match the hero's, so the hero must be loaded first. SaveProgress adds the time
 * played, copies the hero's level and experience in, and writes the numbers in the order
 * ParseProgress reads them.
 */
#include "flow/adventure.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "data/data_file.h"
#include "platform/console.h"
#include "platform/files.h"

AdventureRecord adventure;
// Set this before the first save, or that save counts the clock's whole value as time played.
int64_t adventure_clock_start = 0;

const char* const kProgressFile = "Adventure_Progress.txt";
KeptFile progress_file;

// SwordCut from the start; the others at the levels a hero reaches on the
// way to the Rook, the Queen and the King (see the README's campaign).
const int kSkillLevel[kSkillKinds] = {1, 2, 3, 4, 6};

namespace {

// The first line of the file: the form of what follows.
const char kProgressHeader[] = "chess-battle progress 1\n";
// The limits, the assignments in ParseProgress and the format in SaveProgress must all keep this
// count and order.
constexpr int kProgressNumbers = 10;
// The largest count of launches, tries and battles the file holds; a count
// stops there, so that what is saved is always read back.
constexpr int kCountAtMost = 1000000000;
constexpr int64_t kSecondsAtMost = int64_t{1} << 40;

int CappedCount(int count) { return count > kCountAtMost ? kCountAtMost : count; }

}  // namespace

int SkillLearned(int skill, int level) {
  return skill >= 0 && skill < kSkillKinds && level >= kSkillLevel[skill];
}

// The last learned skill in enum order wins: level 5 passes 1, 2, 3 and 4 but not 6, giving
// kHellFlame.
int BestSkillLearned(int level) {
  int best = kSwordCut;
  for (int k = 0; k < kSkillKinds; ++k)
    if (SkillLearned(k, level)) best = k;
  return best;
}

void StartAdventure() {
  adventure = AdventureRecord{};
  adventure.next_piece = kPawn;
  adventure.items = kItemsAtStart;
}

int ParseProgress(const char* bytes, int count, AdventureRecord* out) {
  const int header = static_cast<int>(sizeof kProgressHeader - 1);
  // The length is tested first, so memcmp never reads past count.
  if (count <= header || memcmp(bytes, kProgressHeader, static_cast<size_t>(header)) != 0) return 0;
  char text[512];
  if (count - header >= static_cast<int>(sizeof text)) return 0;
  memcpy(text, bytes + header, static_cast<size_t>(count - header));
  text[count - header] = 0;
  // Each number on a line of its own, in its range; nothing after the last.
  static const long long kLow[kProgressNumbers] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The first limit lets next_piece be 6, one past kKing, so test it before using it as an index
  // into enemies.
  static const long long kHigh[kProgressNumbers] = {
      kEnemyKinds,  kItemsAtMost, kCountAtMost,   kCountAtMost, kCountAtMost,
      kCountAtMost, kCountAtMost, kSecondsAtMost, 65535,        4294967295LL};
  long long value[kProgressNumbers];
  const char* p = text;
  for (int k = 0; k < kProgressNumbers; ++k) {
    // strtoll would accept leading blanks or a sign; this refuses both, and an empty line.
    if (*p < '0' || *p > '9') return 0;
    char* end = nullptr;
    errno = 0;
    value[k] = strtoll(p, &end, 10);
    if (errno != 0 || *end != '\n' || value[k] < kLow[k] || value[k] > kHigh[k]) return 0;
    p = end + 1;
  }
  if (*p != 0) return 0;
  AdventureRecord a{};
  a.next_piece = static_cast<int>(value[0]);
  a.items = static_cast<int>(value[1]);
  a.launches = static_cast<int>(value[2]);
  a.retries = static_cast<int>(value[3]);
  a.battles_won = static_cast<int>(value[4]);
  a.battles_lost = static_cast<int>(value[5]);
  a.battles_fled = static_cast<int>(value[6]);
  a.seconds_played = value[7];
  a.hero_level = static_cast<int>(value[8]);
  a.hero_exp = static_cast<uint32_t>(value[9]);
  *out = a;
  return 1;
}

int LoadProgress() {
  // Each early return below leaves this fresh record in place, holding the hero's current level
  // and experience.
  StartAdventure();
  adventure.hero_level = hero.level;
  adventure.hero_exp = hero.exp;
  FILE* file = OpenKeptFileBeside(&progress_file, hero_file, kProgressFile, nullptr);
  if (file == nullptr) return 0;
  char bytes[1024];
  size_t n = fread(bytes, 1, sizeof bytes, file);
  fclose(file);
  AdventureRecord read{};
  // A full buffer may mean a longer file, so it is refused.
  if (n >= sizeof bytes || !ParseProgress(bytes, static_cast<int>(n), &read)) return 0;
  // Progress saved at level 3 is dropped when the hero's record says level 2.
  if (read.hero_level != hero.level || read.hero_exp != hero.exp) return 0;
  adventure = read;
  return 1;
}

int SaveProgress(SaveResult* result) {
  const int64_t now = ConsoleNowSeconds();
  if (now > adventure_clock_start) {
    const int64_t more = now - adventure_clock_start;
    // Comparing with the room left keeps the sum from passing the cap.
    adventure.seconds_played = more > kSecondsAtMost - adventure.seconds_played
                                   ? kSecondsAtMost
                                   : adventure.seconds_played + more;
  }
  // Restarting the clock keeps time from counting twice: from 100, a save at 160 adds 60 and one
  // at 190 adds 30. A clock that went back adds nothing.
  adventure_clock_start = now;
  adventure.hero_level = hero.level;
  adventure.hero_exp = hero.exp;
  for (int* count : {&adventure.launches, &adventure.retries, &adventure.battles_won,
                     &adventure.battles_lost, &adventure.battles_fled})
    *count = CappedCount(*count);
  const AdventureRecord& a = adventure;
  char text[512];
  int n =
      snprintf(text, sizeof text, "%s%d\n%d\n%d\n%d\n%d\n%d\n%d\n%" PRId64 "\n%d\n%" PRIu32 "\n",
               kProgressHeader, a.next_piece, a.items, a.launches, a.retries, a.battles_won,
               a.battles_lost, a.battles_fled, a.seconds_played, a.hero_level, a.hero_exp);
  // snprintf returns the full length wanted, so a text cut short is caught here and not saved.
  if (n < 0 || n >= static_cast<int>(sizeof text)) {
    if (result != nullptr) *result = SaveResult{kSaveFailed, EOVERFLOW, ""};
    return 0;
  }
  if (progress_file.name[0] == 0)
    snprintf(progress_file.name, sizeof progress_file.name, "%s", kProgressFile);
  return SaveKeptFile(&progress_file, &hero_file, text, n, result);
}
