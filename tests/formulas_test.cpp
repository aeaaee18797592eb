#include "rules/formulas.h"

#include <gtest/gtest.h>

#include "data/status.h"
#include "rules/random.h"
#include "support.h"

namespace {

HeroStatus ExampleHero() {
  HeroStatus h{};
  h.level = 1;
  h.attack = 12;
  h.defense = 6;
  h.stat5 = 4;
  h.exp = 30;
  return h;
}

EnemyStatus ExamplePawn() {
  EnemyStatus e{};
  e.attack = 9;
  e.defense = 4;
  e.stat4 = 5;
  e.stat5 = 3;
  e.speed = 6;
  return e;
}

SkillInfo ExampleSkill() {
  SkillInfo s{};
  s.power_mul = 2;
  s.power_add = 5;
  return s;
}

TEST(Random, FollowsTheLinearCongruence) {
  SeedRandom(1);
  EXPECT_EQ(DrawRandom(), 41);
  EXPECT_EQ(DrawRandom(), 18467);
  EXPECT_EQ(DrawRandom(), 6334);
  SeedRandom(0xFFFFFFFFu);  // the state wraps modulo 2^32: 2531011 - 214013
  EXPECT_EQ(DrawRandom(), static_cast<int>((2316998u >> 16) & 0x7FFF));
}

TEST(Jitter, MatchesTheRemainderTables) {
  struct Case {
    int n, m, damage, experience;
  } cases[] = {
      {0, 0, -4, 0}, {0, 1, -3, 0},  {0, 10, -3, 1}, {0, 11, -2, 1}, {0, 30, -1, 3},
      {0, 31, 0, 3}, {0, 49, 0, 4},  {0, 50, 1, 5},  {0, 99, 5, 9},  {0, 100, 6, 10},
      {1, 0, -4, 0}, {1, 10, -3, 0}, {1, 11, -2, 1}, {1, 31, 0, 3},  {1, 50, 0, 4},
      {1, 51, 1, 5}, {1, 61, 1, 5},  {1, 62, 2, 6},  {1, 101, 5, 9}, {1, 102, 6, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DamageJitter(c.m, c.n), c.damage) << "n=" << c.n << " m=" << c.m;
    EXPECT_EQ(ExperienceJitter(c.m, c.n), c.experience) << "n=" << c.n << " m=" << c.m;
    EXPECT_EQ(DamageJitter(c.m + (2 * c.n + 101), c.n), c.damage);  // r enters modulo 2n + 101
  }
  // A draw tops out at 32767: at n = 65535 the damage jitter stays at -1 or below.
  EXPECT_EQ(DamageJitter(32767, 65535), -1);
  EXPECT_EQ(DamageJitter(32767, 43690), 0);
  EXPECT_EQ(ExperienceJitter(32767, 65535), 2);
}

TEST(Damage, WorkedExample) {
  HeroStatus h = ExampleHero();
  EnemyStatus pawn = ExamplePawn();
  SkillInfo sword = ExampleSkill();
  struct Case {
    int m;
    int hero_damage;
  } hero_cases[] = {{0, 5}, {31, 9}, {50, 9}, {102, 15}};
  for (const Case& c : hero_cases) {
    SeedForRemainder(c.m, 103);
    EXPECT_EQ(HeroAttackDamage(h, pawn, sword), c.hero_damage) << c.m;
  }
  Case enemy_cases[] = {{0, 0}, {31, 4}, {100, 10}};
  for (const Case& c : enemy_cases) {
    SeedForRemainder(c.m, 101);
    EXPECT_EQ(EnemyAttackDamage(h, pawn, sword), c.hero_damage) << c.m;
  }
}

TEST(Damage, EachBlowTakesOneDraw) {
  HeroStatus h = ExampleHero();
  EnemyStatus pawn = ExamplePawn();
  SkillInfo sword = ExampleSkill();
  SeedRandom(77);
  HeroAttackDamage(h, pawn, sword);
  EnemyAttackDamage(h, pawn, sword);
  AwardExperience(h, pawn);
  // 77 through state * 214013 + 2531011 three times, modulo 2^32.
  EXPECT_EQ(random_state, 3492515638u);
}

TEST(Damage, TotalsOutsideTheRangeDoNoDamage) {
  HeroStatus h{};
  EnemyStatus e{};
  SkillInfo s{};
  h.level = 1;
  e.defense = 1;
  e.stat5 = 1;
  s.power_mul = 1;
  // Strength 7, experience 0, jitter 2 (m = 62 at n = 1): a whole 9.
  h.attack = 7;
  SeedForRemainder(62, 103);
  EXPECT_EQ(HeroAttackDamage(h, e, s), 9);
  // Totals below zero: a negative base from the 32-bit wrap of 65535 * 65535 + 65535.
  h.attack = 65535;
  s.power_mul = 65535;
  s.power_add = 65535;
  SeedForRemainder(102, 103);
  EXPECT_EQ(HeroAttackDamage(h, e, s), 0);
  // A total of 2^31 or more.
  h.attack = 1;
  s.power_mul = 1;
  s.power_add = 0;
  h.exp = 0xFFFFFFFFu;
  SeedForRemainder(50, 103);
  EXPECT_EQ(HeroAttackDamage(h, e, s), 0);
  // A large total keeps its low 16 bits: 70000 + 0 + 0.
  h.exp = 70000;
  EXPECT_EQ((SeedForRemainder(40, 103), HeroAttackDamage(h, e, s)), 70001 - 65536);
  // Zero divisors, on either side.
  e.defense = 0;
  EXPECT_EQ(HeroAttackDamage(h, e, s), 0);
  e.defense = 1;
  e.stat5 = 0;
  EXPECT_EQ(HeroAttackDamage(h, e, s), 0);
  h.defense = 0;
  h.stat5 = 5;
  EXPECT_EQ(EnemyAttackDamage(h, e, s), 0);
}

TEST(Damage, EnemyExperienceTermDoublesModulo32Bits) {
  HeroStatus h{};
  EnemyStatus e{};
  SkillInfo s{};
  h.defense = 1;
  h.stat5 = 1;
  h.exp = 2147483648u;        // doubled: 0
  SeedForRemainder(40, 101);  // n = 0: jitter 0
  EXPECT_EQ(EnemyAttackDamage(h, e, s), 0);
  h.exp = 30;  // (2 * 30) / 3 = 20
  SeedForRemainder(40, 101);
  EXPECT_EQ(EnemyAttackDamage(h, e, s), 20);
  // Level 3 gives the enemy jitter level 2: m = r mod 105.
  h.level = 3;
  SeedForRemainder(104, 105);
  EXPECT_EQ(EnemyAttackDamage(h, e, s), 26);
}

TEST(Experience, GainIsTwiceTheTotalInSixteenBits) {
  HeroStatus h{};
  h.level = 1;
  EnemyStatus pawn = ExamplePawn();
  pawn.hp = -3;  // s = 24, s / 6 = 4
  struct Case {
    int m, gain;
  } cases[] = {{0, 56}, {40, 62}, {102, 76}};
  for (const Case& c : cases) {
    h.exp = 4294967290u;  // the sum wraps modulo 2^32
    SeedForRemainder(c.m, 103);
    AwardExperience(h, pawn);
    EXPECT_EQ(h.exp, static_cast<uint32_t>(4294967290ull + c.gain - 4294967296ull)) << c.m;
  }
  // s = -7: s / 6 truncates to -1; with g = 9 the total is 1, the gain 2.
  EnemyStatus weak{};
  weak.hp = -7;
  h.exp = 0;
  SeedForRemainder(92, 103);
  AwardExperience(h, weak);
  EXPECT_EQ(h.exp, 2u);
  // A total below zero gives nothing.
  weak.hp = -100;
  AwardExperience(h, weak);
  EXPECT_EQ(h.exp, 2u);
  // t = 40000 doubles past 16 bits: 80000 - 65536.
  EnemyStatus big{};
  big.hp = 32767;
  big.attack = 1518;  // s = 34285, s / 6 = 5714, t = 39999 + g
  h.exp = 0;
  SeedForRemainder(11, 103);  // g = 1
  AwardExperience(h, big);
  EXPECT_EQ(h.exp, 14464u);
}

TEST(Growth, IncrementsFollowExperiencePerLevel) {
  HeroStatus h{};
  h.exp = 120;
  h.level = 2;  // d = 60: q = 3 for hp_max, 1 for the rest
  // Seed 5 draws 54, 28693, 12255, 24449, 27660 and 31430: k = draw % 5 - 2.
  const int k[6] = {2, 1, -2, 2, -2, -2};
  SeedRandom(5);
  GrowStats(h);
  EXPECT_EQ(h.hp_max, 3 + k[0]);
  const uint16_t grown[5] = {h.attack, h.defense, h.stat4, h.stat5, h.speed};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(grown[i], std::max(0, 1 + k[i + 1])) << i;

  // d keeps 16 bits: 100000 at level 1 gives 34464; q = 1723 and 689.
  HeroStatus big{};
  big.exp = 100000;
  big.level = 1;
  SeedRandom(5);
  GrowStats(big);
  EXPECT_EQ(big.hp_max, 1723 + k[0]);
  EXPECT_EQ(big.attack, 689 + k[1]);
}

TEST(Growth, NeverPassesTheRangeAndNeverDividesByZero) {
  HeroStatus h{};
  h.hp_max = 32760;
  h.attack = 65530;
  h.speed = 65535;
  h.exp = 1000000;
  h.level = 1;
  SeedRandom(9);
  GrowStats(h);
  EXPECT_EQ(h.hp_max, 32767);
  EXPECT_EQ(h.attack, 65535);
  EXPECT_EQ(h.speed, 65535);

  HeroStatus zero{};
  zero.exp = 500;
  zero.attack = 10;
  SeedRandom(9);
  GrowStats(zero);
  EXPECT_EQ(zero.attack, 10);
  EXPECT_EQ(zero.hp_max, 0);
  EXPECT_EQ(random_state, 3089229567u);  // six draws all the same: 9 stepped six times
}

TEST(NextExp, RoundsToTensAndHundreds) {
  struct Case {
    int a;
    uint32_t next;
  } cases[] = {{0, 0},      {9, 9},         {14, 10},       {15, 20},      {94, 90},
               {95, 100},   {99, 100},      {149, 100},     {150, 200},    {949, 900},
               {950, 1000}, {65449, 65400}, {65450, 65500}, {65535, 65500}};
  for (const Case& c : cases) {
    HeroStatus h{};
    h.level = 1;
    h.attack = static_cast<uint16_t>(c.a);
    ComputeNextExp(h);
    EXPECT_EQ(h.next_exp, c.next) << c.a;
  }
  HeroStatus h{};
  h.hp_max = 500;
  h.attack = 500;  // sum 1000 at level 70: 70000 keeps 4464
  h.level = 70;
  ComputeNextExp(h);
  EXPECT_EQ(h.next_exp, 4500u);
  h.hp_max = -600;  // a negative sum: -100 * 70 = -7000, low 16 bits 58536
  h.level = 70;
  ComputeNextExp(h);
  EXPECT_EQ(h.next_exp, 58500u);
}

}  // namespace
