/*
 * Drives the attack and defense boosts one tick at a time and checks the stat, the countdown and
 * the saved base, then checks the half-maximum recovery on its own. The first tick from a timer of
 * -1 only saves the stat, the second raises it, and the ninth puts the saved value back. Hero,
 * timers and bases are globals, so the fixture resets them before its tests.
 */
#include "rules/boosts.h"

#include <gtest/gtest.h>

#include "data/status.h"

namespace {

class BoostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hero = HeroStatus{};
    attack_boost_timer = defense_boost_timer = -1;
    attack_boost_base = defense_boost_base = 0;
  }
};

// The raise is half the saved stat, rounded down: 25 + 12 = 37. At timer 0 the raise still stands;
// the next call restores.
TEST_F(BoostTest, NineCallsArmRaiseForSevenAndRestore) {
  hero.attack = 25;
  const int expected_attack[9] = {25, 37, 37, 37, 37, 37, 37, 37, 25};
  const int expected_timer[9] = {7, 6, 5, 4, 3, 2, 1, 0, -1};
  for (int call = 0; call < 9; ++call) {
    TickAttackBoost();
    EXPECT_EQ(hero.attack, expected_attack[call]) << "call " << call + 1;
    EXPECT_EQ(attack_boost_timer, expected_timer[call]) << "call " << call + 1;
  }
  // The restore leaves the base as it was, so an idle boost is told by its timer alone.
  EXPECT_EQ(attack_boost_base, 25);
  // A tenth call arms again with the value at that time.
  hero.attack = 30;
  TickAttackBoost();
  EXPECT_EQ(attack_boost_timer, 7);
  EXPECT_EQ(attack_boost_base, 30);
}

TEST_F(BoostTest, OddZeroAndSaturatedStats) {
  // 43690 + 21845 is exactly 65535; 43691 + 21845 would wrap to 0 in 16 bits, so the raise stops
  // at 65535.
  struct Case {
    uint16_t stat, raised;
  } cases[] = {{7, 10}, {0, 0}, {43690, 65535}, {43691, 65535}, {50000, 65535}, {65535, 65535}};
  for (const Case& c : cases) {
    SetUp();
    hero.defense = c.stat;
    TickDefenseBoost();
    TickDefenseBoost();
    EXPECT_EQ(hero.defense, c.raised) << c.stat;
    for (int i = 0; i < 7; ++i) TickDefenseBoost();
    EXPECT_EQ(hero.defense, c.stat) << c.stat;
    EXPECT_EQ(defense_boost_timer, -1);
  }
}

TEST_F(BoostTest, ChangesAfterArmingSurviveTheRaiseButNotTheRestore) {
  hero.attack = 20;
  TickAttackBoost();  // armed with 20
  hero.attack = 100;  // a level-up, say
  TickAttackBoost();
  EXPECT_EQ(hero.attack, 110);  // half of the saved 20 added to the new value
  hero.attack = 200;
  // Seven calls take the timer from 6 to -1, and the restore overwrites 200 with the armed 20.
  for (int i = 0; i < 7; ++i) TickAttackBoost();
  EXPECT_EQ(hero.attack, 20);
}

TEST_F(BoostTest, TheTwoBoostsAreIndependent) {
  hero.attack = 40;
  hero.defense = 12;
  TickAttackBoost();
  TickAttackBoost();
  EXPECT_EQ(hero.attack, 60);
  EXPECT_EQ(hero.defense, 12);
  EXPECT_EQ(defense_boost_timer, -1);
  EXPECT_EQ(defense_boost_base, 0);
  TickDefenseBoost();
  TickDefenseBoost();
  EXPECT_EQ(hero.defense, 18);
  EXPECT_EQ(attack_boost_timer, 6);
  EXPECT_EQ(hero.attack, 60);
}

TEST(Recovery, AddsHalfTheMaximumAndStopsThere) {
  struct Case {
    int hp_max, before, after;
  } cases[] = {
      {31, 10, 25}, {31, 20, 31},         {1, 0, 0},         {31, 40, 31},
      {31, -4, 11}, {31, 2147483647, 31}, {-10, -100, -105}, {32767, -2147483647 - 1, -2147467265},
  };
  for (const Case& c : cases) {
    hero = HeroStatus{};
    hero.hp_max = static_cast<int16_t>(c.hp_max);
    current_hp = c.before;
    RecoverHalfHp();
    EXPECT_EQ(current_hp, c.after) << c.hp_max << " " << c.before;
  }
}

}  // namespace
