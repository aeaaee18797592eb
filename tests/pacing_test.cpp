// The running deadline of the pauses, on a fake clock.
#include "platform/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kMs = 1000000;  // nanoseconds

int64_t fake_now = 0;
std::vector<int64_t> slept_until;  // each sleep's deadline, as asked
int64_t early_by = 0;              // the next sleep ends this much before its deadline

int64_t FakeNow() { return fake_now; }
void FakeSleepUntil(int64_t when) {
  slept_until.push_back(when);
  fake_now = when - early_by;
  early_by = 0;
}
const PacingClock kFake = {FakeNow, FakeSleepUntil};

TEST(Pacing, PausesKeepToARunningDeadlineAndStartAnewAfterAStall) {
  struct Step {
    int64_t now;                  // the clock when the pause is asked for
    int64_t early;                // its sleep ends this much early
    std::vector<int64_t> sleeps;  // the deadlines it sleeps until
    const char* what;
  } steps[] = {
      {0, 0, {1 * kMs}, "the first pause starts from now"},
      {1 * kMs + kMs / 5, 0, {2 * kMs}, "an oversleep comes out of the next pause"},
      {2 * kMs, kMs / 2, {3 * kMs, 3 * kMs}, "a sleep that ends early sleeps again"},
      {4 * kMs + kMs / 2, 0, {}, "a pause whose end has passed does not sleep"},
      {4 * kMs + kMs / 2, 0, {5 * kMs}, "and the next is paced again"},
      {20 * kMs, 0, {21 * kMs}, "a stall: the deadline starts anew from now"},
      {21 * kMs, 0, {22 * kMs}, "and the frames after it are paced"},
  };
  Pacing p = {0, 0};
  for (const Step& s : steps) {
    fake_now = s.now;
    early_by = s.early;
    slept_until.clear();
    PacedSleep(&p, kFake, 1);
    EXPECT_EQ(slept_until, s.sleeps) << s.what;
  }
  // After a wait on the player the next pause starts from now.
  PacingRestart(&p);
  fake_now = 30 * kMs + kMs / 2;
  slept_until.clear();
  PacedSleep(&p, kFake, 10);
  EXPECT_EQ(slept_until, (std::vector<int64_t>{40 * kMs + kMs / 2}));
  // A pause of nothing sleeps not at all.
  slept_until.clear();
  PacedSleep(&p, kFake, 0);
  EXPECT_TRUE(slept_until.empty());
}

}  // namespace
