// Ten thousand battles with random stats in the ranges of the shipped data.
#include <gtest/gtest.h>

#include "soak_battle.h"

namespace {

TEST(Soak, TenThousandBattlesEachEndAndMemoryStaysFlat) {
  SoakBattle(1);
  const long after_first = ResidentKb();
  int wins = 0, losses = 0;
  for (uint32_t seed = 2; seed <= 10000; ++seed) {
    SoakOutcome outcome = SoakBattle(seed * 2654435761u);
    ASSERT_TRUE(outcome.sound) << "seed " << seed;
    ASSERT_GT(outcome.blows, 0);
    wins += outcome.won;
    losses += !outcome.won;
  }
  const long after_all = ResidentKb();
  EXPECT_GT(wins, 1000);
  EXPECT_GT(losses, 1000);
  EXPECT_LT(after_all - after_first, 1024) << after_first << " kB, then " << after_all << " kB";
}

}  // namespace
