// The status records of the hero, the six enemies and the five skills, and
// the text files they are read from. The hero's record can be written back.
#pragma once

#include <cstdint>
#include <cstdio>

#include "data/data_file.h"

struct HeroStatus {
  char name[30];       // Shift_JIS, at most 29 bytes and a zero byte; only loaded and saved
  int16_t hp_max;      // maximum hit points
  uint16_t attack;     // factor of the hero's damage
  uint16_t defense;    // divisor of the enemy's damage
  uint16_t stat4;      // only in the next-level sum and in growth
  uint16_t stat5;      // enters the enemy's damage with defense
  uint16_t speed;      // decides the turn order
  uint32_t next_exp;   // exp must exceed it for a level-up
  uint32_t exp;        // experience since the last level-up
  uint16_t level;      // jitter ranges, next threshold, growth
  uint16_t extra[15];  // only loaded and saved
  uint16_t map_x;      // column of the hero's token on the field map
  uint16_t map_y;      // row of the hero's token on the field map
};

struct EnemyStatus {
  char name[20];         // Shift_JIS, at most 19 bytes; attack message and name banner
  uint16_t name_layout;  // picks the name's column in the banner
  char glyph[4];         // one double-byte character, the enemy's picture
  int16_t spare_a;       // read and kept, used by nothing
  int16_t group_size;    // glyphs shown in the Enemy View, 1 to 7
  int16_t hp;            // current hit points
  uint16_t attack;       // factor of the enemy's damage
  uint16_t defense;      // divisor of the hero's damage
  uint16_t stat4;        // term of the experience award
  uint16_t stat5;        // enters the hero's damage with defense
  uint16_t speed;        // decides the turn order
  int16_t spare_b;       // read and kept, used by nothing
  uint16_t map_x;        // column of the enemy's glyph on the field map
  uint16_t map_y;        // row of the enemy's glyph on the field map
};

struct SkillInfo {
  char name[20];       // Shift_JIS, at most 19 bytes; only loaded
  int16_t spare;       // read and kept, used by nothing
  uint16_t power_mul;  // multiplies the attacker's attack
  uint16_t power_add;  // added to that product
};

enum EnemyKind { kPawn, kKnight, kBishop, kRook, kQueen, kKing, kEnemyKinds };
enum SkillKind { kSwordCut, kFlame, kBigRevolveSword, kHellFlame, kAbsoluteObedience, kSkillKinds };

extern HeroStatus hero;                   // from "Hero_Status_Info.txt"
extern EnemyStatus enemies[kEnemyKinds];  // Pawn, Knight, Bishop, Rook, Queen, King
extern SkillInfo
    skills[kSkillKinds];  // SwordCut, Flame, BigRevolveSword, HellFlame, AbsoluteObedience

// The hero's current hit points, apart from the record: hp_max at the start
// and after each victory, lowered by enemy blows, raised by recovery.
extern int32_t current_hp;

// The piece whose turn it is: the enemy that the battle's turns fight and the
// one that stands on the field and pursues the hero. The Pawn from the start;
// only the field's adventure moves it on, one piece after each victory.
extern EnemyKind current_piece;

extern const char* const kHeroFile;
extern const char* const kEnemyFiles[kEnemyKinds];
extern const char* const kSkillFiles[kSkillKinds];

// Each returns 1 when its file (all of its files) could be opened and read,
// else 0; *failure, when given, then says which and why. A
// file that is not a regular one does not open. A file that ends early or
// holds a non-number where a number belongs still loads: the fields it did
// not reach keep their values. Only the first 64 KiB of a file are read.
// LoadHeroStatus notes where the hero's file was found and what it held
// (hero_file): it is saved there again.
int LoadHeroStatus(DataFileFailure* failure = nullptr);
int LoadEnemyStatus(EnemyStatus& enemy, const char* file_name, DataFileFailure* failure = nullptr);
int LoadAllEnemies(DataFileFailure* failure = nullptr);
int LoadSkill(SkillInfo& skill, const char* file_name, DataFileFailure* failure = nullptr);
int LoadAllSkills(DataFileFailure* failure = nullptr);

// The readers behind the loaders, on a file already open.
void ReadHeroStatus(FILE* file);
void ReadEnemyStatus(EnemyStatus& enemy, FILE* file);
void ReadSkill(SkillInfo& skill, FILE* file);

// The hero's file: where it was read and is saved, and what it held.
extern KeptFile hero_file;

// Writes the hero's record to its file by SaveKeptFile (data/data_file.h):
// where LoadHeroStatus found it, or in the player's own data folder when that
// place cannot be written; never over a record that another run saved since
// this one read it. 1 when saved; *result, when given, says how. 0 when the
// save failed, was kept from replacing another run's record, or when the
// name is empty (such a file could not be read back; the error is EINVAL). A
// file size limit makes the save fail rather than end the process.
int SaveHeroStatus(SaveResult* result = nullptr);
