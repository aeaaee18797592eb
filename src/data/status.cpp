// Reading: a file is a run of tokens separated by whitespace. A text field
// takes the next token (cut at its capacity on a character boundary); a number
// field takes an optional sign and decimal digits, read modulo 2^32 as a
// two's complement number, of which a 16-bit field keeps the low 16 bits.
// Reading stops at the end of the file or at a number field whose token does
// not begin with a number; that field and the later ones keep their values.
#include "data/status.h"

#include <errno.h>
#include <stdio.h>

#include <cstring>

#include "common/sjis.h"
#include "common/wrap.h"
#include "data/data_file.h"
#include "platform/files.h"

HeroStatus hero;
EnemyStatus enemies[kEnemyKinds];
SkillInfo skills[kSkillKinds];
int32_t current_hp = 0;
EnemyKind current_piece = kPawn;

const char* const kHeroFile = "Hero_Status_Info.txt";
const char* const kEnemyFiles[kEnemyKinds] = {"Pawn_Status_Info.txt",   "Knight_Status_Info.txt",
                                              "Bishop_Status_Info.txt", "Rook_Status_Info.txt",
                                              "Queen_Status_Info.txt",  "King_Status_Info.txt"};
const char* const kSkillFiles[kSkillKinds] = {"SwordCut.txt", "Flame.txt", "BigRevolveSword.txt",
                                              "HellFlame.txt", "AbsoluteObedience.txt"};

namespace {

enum FieldKind { kText, kNumber16, kNumber32 };

struct Field {
  FieldKind kind;  // how the token is read
  void* target;    // the record's field
  int capacity;    // bytes of a text field, zero byte included
};

struct Reader {
  FILE* file;    // open data file
  int pushback;  // a byte given back, or -2 for none
  long left;     // bytes that may still be read; then the file ends
};

int Next(Reader& r) {
  if (r.pushback != -2) {
    int c = r.pushback;
    r.pushback = -2;
    return c;
  }
  if (r.left <= 0) return EOF;
  --r.left;
  return fgetc(r.file);
}

bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int SkipSpace(Reader& r) {
  int c = Next(r);
  while (IsSpace(c)) c = Next(r);
  return c;
}

bool ReadText(Reader& r, char* target, int capacity) {
  int c = SkipSpace(r);
  if (c == EOF) return false;
  int length = 0;
  bool full = false;
  while (c != EOF && !IsSpace(c)) {
    if (!full) {
      if (IsSjisLead(static_cast<unsigned char>(c))) {
        int trail = Next(r);
        bool pair = trail != EOF && !IsSpace(trail);
        int size = pair ? 2 : 1;
        if (length + size <= capacity - 1) {
          target[length++] = static_cast<char>(c);
          if (pair) target[length++] = static_cast<char>(trail);
        } else {
          full = true;
        }
        if (!pair) {
          c = trail;
          continue;
        }
      } else if (length + 1 <= capacity - 1) {
        target[length++] = static_cast<char>(c);
      } else {
        full = true;
      }
    }
    c = Next(r);
  }
  r.pushback = c;
  target[length] = 0;
  return true;
}

bool ReadNumber(Reader& r, uint32_t* value) {
  int c = SkipSpace(r);
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = Next(r);
  }
  if (c < '0' || c > '9') {
    r.pushback = c;
    return false;
  }
  uint32_t v = 0;
  while (c >= '0' && c <= '9') {
    v = v * 10u + static_cast<uint32_t>(c - '0');
    c = Next(r);
  }
  r.pushback = c;
  *value = negative ? 0u - v : v;
  return true;
}

void ReadFields(FILE* file, const Field* fields, int count) {
  Reader r = {file, -2, kDataFileMax};
  for (int i = 0; i < count; ++i) {
    const Field& f = fields[i];
    if (f.kind == kText) {
      if (!ReadText(r, static_cast<char*>(f.target), f.capacity)) break;
      continue;
    }
    uint32_t v;
    if (!ReadNumber(r, &v)) break;
    if (f.kind == kNumber16) {
      uint16_t low = static_cast<uint16_t>(v & 0xFFFFu);
      memcpy(f.target, &low, sizeof low);  // the same 16 bits for signed and unsigned fields
    } else {
      memcpy(f.target, &v, sizeof v);
    }
  }
}

// Opens the file, reads it with the record's reader, closes it; 0 when it
// could not be opened or its reading failed.
template <typename Read>
int LoadFile(const char* file_name, DataFileFailure* failure, Read read) {
  FILE* file = OpenDataFile(file_name, nullptr, failure);
  if (file == nullptr) return 0;
  read(file);
  return CloseDataFile(file, file_name, failure);
}

}  // namespace

void ReadHeroStatus(FILE* file) {
  HeroStatus& h = hero;
  Field fields[27] = {
      {kText, h.name, sizeof h.name}, {kNumber16, &h.hp_max, 0},   {kNumber16, &h.attack, 0},
      {kNumber16, &h.defense, 0},     {kNumber16, &h.stat4, 0},    {kNumber16, &h.stat5, 0},
      {kNumber16, &h.speed, 0},       {kNumber32, &h.next_exp, 0}, {kNumber32, &h.exp, 0},
      {kNumber16, &h.level, 0},
  };
  for (int i = 0; i < 15; ++i) fields[10 + i] = Field{kNumber16, &h.extra[i], 0};
  fields[25] = Field{kNumber16, &h.map_x, 0};
  fields[26] = Field{kNumber16, &h.map_y, 0};
  ReadFields(file, fields, 27);
}

KeptFile hero_file = {"Hero_Status_Info.txt", "", kWorkingFolder, 0, 0};

int LoadHeroStatus(DataFileFailure* failure) {
  KeptFile found = hero_file;
  FILE* file = OpenKeptFile(&found, kHeroFile, failure);
  if (file == nullptr) return 0;
  ReadHeroStatus(file);
  if (!CloseDataFile(file, kHeroFile, failure)) return 0;
  hero_file = found;
  return 1;
}

void ReadEnemyStatus(EnemyStatus& e, FILE* file) {
  const Field fields[14] = {
      {kText, e.name, sizeof e.name},   {kNumber16, &e.name_layout, 0},
      {kText, e.glyph, sizeof e.glyph}, {kNumber16, &e.spare_a, 0},
      {kNumber16, &e.group_size, 0},    {kNumber16, &e.hp, 0},
      {kNumber16, &e.attack, 0},        {kNumber16, &e.defense, 0},
      {kNumber16, &e.stat4, 0},         {kNumber16, &e.stat5, 0},
      {kNumber16, &e.speed, 0},         {kNumber16, &e.spare_b, 0},
      {kNumber16, &e.map_x, 0},         {kNumber16, &e.map_y, 0},
  };
  ReadFields(file, fields, 14);
}

int LoadEnemyStatus(EnemyStatus& enemy, const char* file_name, DataFileFailure* failure) {
  return LoadFile(file_name, failure, [&enemy](FILE* file) { ReadEnemyStatus(enemy, file); });
}

int LoadAllEnemies(DataFileFailure* failure) {
  for (int i = 0; i < kEnemyKinds; ++i)
    if (!LoadEnemyStatus(enemies[i], kEnemyFiles[i], failure)) return 0;
  return 1;
}

void ReadSkill(SkillInfo& s, FILE* file) {
  const Field fields[4] = {{kText, s.name, sizeof s.name},
                           {kNumber16, &s.spare, 0},
                           {kNumber16, &s.power_mul, 0},
                           {kNumber16, &s.power_add, 0}};
  ReadFields(file, fields, 4);
}

int LoadSkill(SkillInfo& skill, const char* file_name, DataFileFailure* failure) {
  return LoadFile(file_name, failure, [&skill](FILE* file) { ReadSkill(skill, file); });
}

int LoadAllSkills(DataFileFailure* failure) {
  for (int i = 0; i < kSkillKinds; ++i)
    if (!LoadSkill(skills[i], kSkillFiles[i], failure)) return 0;
  return 1;
}

int SaveHeroStatus(SaveResult* result) {
  const HeroStatus& h = hero;
  if (h.name[0] == 0) {
    if (result != nullptr) *result = SaveResult{kSaveFailed, EINVAL, ""};
    return 0;
  }
  // 32 lines: the name, then five groups of numbers each after an empty
  // line, then the map column and row with no line break after the row.
  // exp and next_exp go out as signed 32-bit numbers; the reader turns a
  // negative one back into the same 32 bits. Line breaks are LF on every
  // system.
  char text[512];
  const uint16_t* x = h.extra;
  int n =
      snprintf(text, sizeof text,
               "%s\n\n%d\n%u\n%u\n%u\n%u\n%u\n\n%d\n%d\n%u\n%u\n\n%u\n%u\n%u\n\n"
               "%u\n%u\n%u\n%u\n%u\n\n%u\n%u\n%u\n%u\n%u\n%u\n%u\n%u",
               h.name, h.hp_max, h.attack, h.defense, h.stat4, h.stat5, h.speed,
               ToSigned32(h.next_exp), ToSigned32(h.exp), h.level, x[0], x[1], x[2], x[3], x[4],
               x[5], x[6], x[7], x[8], x[9], x[10], x[11], x[12], x[13], x[14], h.map_x, h.map_y);
  return SaveKeptFile(&hero_file, nullptr, text, n, result);
}
