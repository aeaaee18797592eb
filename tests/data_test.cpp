/*
 * Checks how hero, enemy and skill text files are loaded into the shared records hero, enemies and
 * skills, and how the hero is saved again. Each test writes its files through the fixture's
 * scratch folder, calls a loader and compares the records field by field. Loaders return 1 even
 * for an empty or short file, and 0 when the file is missing. Because the records are globals, the
 * fixture clears them before each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "data/status.h"
#include "support.h"

namespace {

// Byte for byte what a save must write, blank lines and the missing final line break included,
// since tests compare the whole file with it. After the name and six numbers come next_exp 60, exp
// 30 and level 1, then 11 to 25 for extra, and last the map position 8, 9.
const char kFullHero[] =
    "勇者\n\n40\n12\n6\n5\n4\n7\n\n60\n30\n1\n11\n\n12\n13\n14\n\n15\n16\n17\n18\n19\n\n"
    "20\n21\n22\n23\n24\n25\n8\n9";

// Names are compared as strings, so bytes behind the terminator do not count.
bool SameHero(const HeroStatus& a, const HeroStatus& b) {
  return strcmp(a.name, b.name) == 0 && a.hp_max == b.hp_max && a.attack == b.attack &&
         a.defense == b.defense && a.stat4 == b.stat4 && a.stat5 == b.stat5 && a.speed == b.speed &&
         a.next_exp == b.next_exp && a.exp == b.exp && a.level == b.level &&
         memcmp(a.extra, b.extra, sizeof a.extra) == 0 && a.map_x == b.map_x && a.map_y == b.map_y;
}

class DataTest : public ::testing::Test {
 protected:
  // Tests that expect zero in fields a file does not reach rely on this clearing.
  void SetUp() override {
    hero = HeroStatus{};
    for (EnemyStatus& e : enemies) e = EnemyStatus{};
    for (SkillInfo& s : skills) s = SkillInfo{};
  }
  ScratchDir dir;
};

TEST_F(DataTest, HeroFileFillsEveryFieldAndSavesBackInTheSameLayout) {
  dir.Write(kHeroFile, kFullHero);
  ASSERT_EQ(LoadHeroStatus(), 1);
  EXPECT_STREQ(hero.name, "勇者");
  EXPECT_EQ(hero.hp_max, 40);
  EXPECT_EQ(hero.attack, 12);
  EXPECT_EQ(hero.defense, 6);
  EXPECT_EQ(hero.stat4, 5);
  EXPECT_EQ(hero.stat5, 4);
  EXPECT_EQ(hero.speed, 7);
  EXPECT_EQ(hero.next_exp, 60u);
  EXPECT_EQ(hero.exp, 30u);
  EXPECT_EQ(hero.level, 1);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(hero.extra[i], 11 + i);
  EXPECT_EQ(hero.map_x, 8);
  EXPECT_EQ(hero.map_y, 9);

  // With the loaded file gone, the text read back must come from the save.
  unlink(kHeroFile);
  ASSERT_EQ(SaveHeroStatus(), 1);
  EXPECT_EQ(dir.Read(kHeroFile), kFullHero);
}

TEST_F(DataTest, NumbersKeepTheirLowBitsAndSurviveTheRoundTrip) {
  // -1 in unsigned fields, 40000 in hp_max, exp and next_exp past 2^31,
  // numbers beyond 32 bits taken modulo 2^32.
  dir.Write(kHeroFile,
            "名前 40000 -1 4294967297 99999999999999999999 +5 -65536 "
            "-1 2147483648 70000\r\n");
  ASSERT_EQ(LoadHeroStatus(), 1);
  // 40000 does not fit a signed 16-bit field: 40000 - 65536 = -25536.
  EXPECT_EQ(hero.hp_max, -25536);
  EXPECT_EQ(hero.attack, 65535);
  EXPECT_EQ(hero.defense, 1);
  // The constant is 99999999999999999999 modulo 2^64. As 10^20 is a multiple of 2^16, one less has
  // its low 16 bits all set, which gives 65535.
  EXPECT_EQ(hero.stat4, static_cast<uint16_t>(7766279631452241919ull & 0xFFFF));
  EXPECT_EQ(hero.stat5, 5);
  EXPECT_EQ(hero.speed, 0);
  EXPECT_EQ(hero.next_exp, 4294967295u);
  EXPECT_EQ(hero.exp, 2147483648u);
  EXPECT_EQ(hero.level, 70000 - 65536);

  HeroStatus before = hero;
  ASSERT_EQ(SaveHeroStatus(), 1);
  std::string saved = dir.Read(kHeroFile);
  // next_exp and exp are written as signed numbers, so 4294967295 becomes -1 and 2147483648
  // becomes -2147483648; loading them restores the same 32 bits.
  EXPECT_NE(saved.find("\n\n-1\n-2147483648\n4464\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\n-25536\n65535\n"), std::string::npos) << saved;
  hero = HeroStatus{};
  ASSERT_EQ(LoadHeroStatus(), 1);
  EXPECT_TRUE(SameHero(hero, before));
}

TEST_F(DataTest, ShortAndMalformedFilesLoadWhatTheyReach) {
  // Marks the two fields that the twelve-token file ends just short of; the load must leave them
  // as they are.
  enemies[kPawn].map_x = 31;
  enemies[kPawn].map_y = 32;
  dir.Write("empty.txt", "");
  dir.Write("twelve.txt", "歩兵 1 兵 0 3 40 8 4 3 3 6 0");
  dir.Write("stops.txt", "abc 12 abc 7 9");
  ASSERT_EQ(LoadEnemyStatus(enemies[kKnight], "empty.txt"), 1);
  EXPECT_EQ(enemies[kKnight].name[0], 0);
  EXPECT_EQ(enemies[kKnight].hp, 0);

  ASSERT_EQ(LoadEnemyStatus(enemies[kPawn], "twelve.txt"), 1);
  EXPECT_STREQ(enemies[kPawn].name, "歩兵");
  EXPECT_STREQ(enemies[kPawn].glyph, "兵");
  EXPECT_EQ(enemies[kPawn].group_size, 3);
  EXPECT_EQ(enemies[kPawn].speed, 6);
  EXPECT_EQ(enemies[kPawn].map_x, 31);
  EXPECT_EQ(enemies[kPawn].map_y, 32);

  // 12, then "abc" where a number belongs: the rest keeps its values.
  enemies[kRook].group_size = 5;
  // The third token of an enemy file is text, so the second abc becomes the glyph, and 9 replaces
  // the 5 set above.
  ASSERT_EQ(LoadEnemyStatus(enemies[kRook], "stops.txt"), 1);
  EXPECT_STREQ(enemies[kRook].name, "abc");
  EXPECT_EQ(enemies[kRook].name_layout, 12);
  EXPECT_STREQ(enemies[kRook].glyph, "abc");
  EXPECT_EQ(enemies[kRook].spare_a, 7);
  EXPECT_EQ(enemies[kRook].group_size, 9);

  dir.Write("numbers.txt", "x 12 abc 7");
  skills[kFlame].power_mul = 44;
  // Here the third token must be a number: abc ends the load after spare, and power_mul keeps its
  // 44.
  ASSERT_EQ(LoadSkill(skills[kFlame], "numbers.txt"), 1);
  EXPECT_EQ(skills[kFlame].spare, 12);
  EXPECT_EQ(skills[kFlame].power_mul, 44);

  // A hero file with the name and six numbers: the rest stays zero.
  dir.Write(kHeroFile, "勇者 1 2 3 4 5 6");
  ASSERT_EQ(LoadHeroStatus(), 1);
  EXPECT_EQ(hero.speed, 6);
  EXPECT_EQ(hero.next_exp, 0u);
  EXPECT_EQ(hero.map_y, 0);

  dir.Write("skill.txt", "剣撃 0 3 10");
  ASSERT_EQ(LoadSkill(skills[kSwordCut], "skill.txt"), 1);
  EXPECT_EQ(strlen(skills[kSwordCut].name), 4u);
  EXPECT_EQ(skills[kSwordCut].power_mul, 3);
  EXPECT_EQ(skills[kSwordCut].power_add, 10);
}

TEST_F(DataTest, OverlongTextIsCutOnACharacterBoundary) {
  // 20 double-byte characters for a 29-byte name, 2 for a 3-byte glyph,
  // 30 single bytes for a 19-byte name; the token's rest is skipped.
  std::string long_name;
  for (int i = 0; i < 20; ++i) long_name += "あ";
  dir.Write("long.txt", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234 3 兵士 0 2 9");
  dir.Write(kHeroFile, long_name + " 77");
  // The glyph has room for 3 bytes, but the second character would need bytes 3 and 4, so one
  // character stays.
  ASSERT_EQ(LoadEnemyStatus(enemies[kQueen], "long.txt"), 1);
  EXPECT_STREQ(enemies[kQueen].name, "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(enemies[kQueen].name_layout, 3);
  EXPECT_STREQ(enemies[kQueen].glyph, "兵");
  EXPECT_EQ(enemies[kQueen].group_size, 2);
  EXPECT_EQ(enemies[kQueen].hp, 9);

  ASSERT_EQ(LoadHeroStatus(), 1);
  // 14 characters take 28 bytes and a 15th would need 30, one more than the name holds. The 77
  // landing in hp_max shows that the other 12 bytes were skipped.
  EXPECT_EQ(strlen(hero.name), 28u);
  EXPECT_EQ(long_name.compare(0, 28, hero.name), 0);
  EXPECT_EQ(hero.hp_max, 77);
}

TEST_F(DataTest, BinaryFilesLoadWithoutHarm) {
  std::string junk;
  // 167 is odd, so each run of 256 steps yields every byte value once, zero and control bytes
  // included.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 167 + 13) & 0xFF);
  dir.Write("junk.txt", junk);
  dir.Write("leads.txt", std::string(64, '\x81'));
  // The loads go into the middle record; its neighbours would show a write past either end.
  EnemyStatus guard[3] = {};
  ASSERT_EQ(LoadEnemyStatus(guard[1], "junk.txt"), 1);
  ASSERT_EQ(LoadEnemyStatus(guard[1], "leads.txt"), 1);
  EXPECT_LT(strlen(guard[1].name), sizeof guard[1].name);
  EXPECT_LT(strlen(guard[1].glyph), sizeof guard[1].glyph);
  EXPECT_EQ(memcmp(&guard[0], &guard[2], sizeof guard[0]), 0);
  EXPECT_EQ(guard[0].name[0], 0);
}

TEST_F(DataTest, ChainsStopAtTheFirstMissingFile) {
  dir.Write("Pawn_Status_Info.txt", "ポーン 1 兵 0 3 40 8 4 3 3 6 0 20 9");
  dir.Write("Bishop_Status_Info.txt", "ビショップ 3 僧 0 1 50 9 5 4 4 5 0 30 5");
  // The pawn's record stays filled although the chain as a whole reports 0.
  EXPECT_EQ(LoadAllEnemies(), 0);
  EXPECT_STREQ(enemies[kPawn].name, "ポーン");
  EXPECT_EQ(enemies[kBishop].name[0], 0);  // never opened

  dir.Write("SwordCut.txt", "剣 0 2 5");
  EXPECT_EQ(LoadAllSkills(), 0);
  EXPECT_EQ(skills[kSwordCut].power_add, 5);
  EXPECT_EQ(LoadHeroStatus(), 0);
  EXPECT_EQ(hero.name[0], 0);
}

TEST_F(DataTest, AFailedSaveKeepsTheOldFile) {
  dir.Write(kHeroFile, kFullHero);
  ASSERT_EQ(LoadHeroStatus(), 1);
  // Makes the record differ from the file, so that a save that got through would show.
  hero.level = 9;
  // The player made the file read-only.
  chmod(kHeroFile, 0444);
  SaveResult saved;
  EXPECT_EQ(SaveHeroStatus(&saved), 0);
  EXPECT_EQ(saved.outcome, kSaveFailed);
  EXPECT_EQ(saved.error, EACCES);
  EXPECT_EQ(dir.Read(kHeroFile), kFullHero);
  chmod(kHeroFile, 0644);  // so that the folder can go
}

TEST_F(DataTest, AnEmptyNameIsNotSaved) {
  dir.Write(kHeroFile, kFullHero);
  ASSERT_EQ(LoadHeroStatus(), 1);
  // The loader takes the first token as the name, so a file saved without one would load with
  // hp_max as its name.
  hero.name[0] = 0;
  EXPECT_EQ(SaveHeroStatus(), 0);
  EXPECT_EQ(dir.Read(kHeroFile), kFullHero);
}

}  // namespace
