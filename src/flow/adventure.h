// What the field keeps for the adventure of the six pieces: the pieces
// beaten, the items in stock, the figures of the ending, and the file that
// keeps them from launch to launch beside the hero's. The skills the hero
// has learned follow from its level alone.
#pragma once

#include <cstdint>

#include "data/status.h"

struct AdventureRecord {
  int next_piece;    // the first piece not beaten yet: kPawn to kKing, kEnemyKinds when all fell
  int items;         // やくそう in stock, 0 to kItemsAtMost
  int launches;      // launches of the field in this adventure
  int retries;       // tries again after a defeat, at once, in them
  int battles_won;   // battles of the adventure won
  int battles_lost;  // lost
  int battles_fled;  // fled
  int64_t seconds_played;  // time on the field and in its battles, saved ones
  int hero_level;          // the hero's level and exp as the progress was saved with them: a hero
  uint32_t hero_exp;       // file that is not that one (put back, or saved later) starts anew
};
extern AdventureRecord adventure;

constexpr int kItemsAtStart = 3;  // a new adventure's stock
constexpr int kItemsAtMost = 9;   // a victory adds one, up to this

extern const char* const kProgressFile;  // by name, in the hero file's folder

// The level at which each skill is learned; SwordCut's is 1, from the start.
extern const int kSkillLevel[kSkillKinds];
// 1 when the hero at its level knows the skill.
int SkillLearned(int skill, int level);
// The strongest skill learned: the last of the table the level has reached.
int BestSkillLearned(int level);

// A new adventure: from the Pawn, the stock at its start, no figures.
void StartAdventure();
// Reads the progress beside the hero file, for the hero as loaded. A file
// that is missing, torn (not whole, not the form it should have, a number
// out of its range), of another form than this one's, or saved with another
// hero (level and exp differ) gives a new adventure; the file is not
// touched by the reading. 1 when the progress was taken from the file.
int LoadProgress();
// Writes the progress for the hero as it stands, beside the hero's file
// and under its rules (SaveKeptFile in data/data_file.h: whole or not at
// all, never over another run's newer progress, in the player's own folder
// with the hero when the hero's folder cannot be written); seconds_played
// then holds the time until now. 0 when it fails; *result says how.
int SaveProgress(SaveResult* result = nullptr);
// The progress file: where it was read and is saved, what it held.
extern KeptFile progress_file;
// The parsing behind LoadProgress, on the file's bytes; 1 when they are a
// progress of this form, into *out.
int ParseProgress(const char* bytes, int count, AdventureRecord* out);

// The clock (whole seconds) at which the time not yet saved began.
extern int64_t adventure_clock_start;
