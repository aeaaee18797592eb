// The running deadline of the pauses, on a fake clock: real time passes only
// through the fake's sleeps and the work between two pauses, and the clock
// the pauses read follows it, stands still or jumps, as each case says.
#include "platform/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kMs = 1000000;  // nanoseconds

struct FakeClock {
  int64_t real;    // the real time that passed
  int64_t offset;  // the clock reads real + offset
  bool frozen;     // the clock reads frozen_at
  int64_t frozen_at;
  int64_t early;          // the next sleep ends this much before the time asked
  int64_t back_in_sleep;  // the next sleep's end finds the clock this much back
} fake;

int64_t FakeNow() { return fake.frozen ? fake.frozen_at : fake.real + fake.offset; }
int64_t FakeSleep(int64_t ns) {
  fake.real += ns - fake.early;
  fake.early = 0;
  fake.offset -= fake.back_in_sleep;
  fake.back_in_sleep = 0;
  return ns;
}
const PacingClock kFake = {FakeNow, FakeSleep};

// Six pauses of 10 ms; before each, work takes real time and the clock may
// jump; each pause's real sleep is checked.
TEST(Pacing, EachClockBehaviourKeepsThePausesWithinTheirLengthAndATick) {
  struct Case {
    const char* what;
    bool frozen;
    std::vector<int64_t> work;   // real time before each pause
    std::vector<int64_t> jump;   // the clock jumps by this before each pause
    std::vector<int64_t> early;  // each pause's first sleep ends this much early
    std::vector<int64_t> back;   // the clock goes back by this during each pause's first sleep
    std::vector<int64_t> slept;  // the real time each pause sleeps
  } cases[] = {
      {"a clock that runs", false, {}, {}, {}, {}, {10, 10, 10, 10, 10, 10}},
      {"a slow frame comes out of the next pause",
       false,
       {0, 3},
       {},
       {},
       {},
       {10, 7, 10, 10, 10, 10}},
      {"a frame slower than a pause but no stall is made up too",
       false,
       {0, 25},
       {},
       {},
       {},
       {10, 0, 0, 5, 10, 10}},
      {"after a stall the deadline starts anew",
       false,
       {0, 80},
       {},
       {},
       {},
       {10, 10, 10, 10, 10, 10}},
      {"a sleep that ends early sleeps again",
       false,
       {},
       {},
       {0, kMs / 2},
       {},
       {10, 10, 10, 10, 10, 10}},
      {"a clock that stands still: each pause one sleep of its length",
       true,
       {0, 3, 80},
       {},
       {},
       {},
       {10, 10, 10, 10, 10, 10}},
      {"a clock that stands still, a sleep that ends early",
       true,
       {},
       {},
       {0, kMs},
       {},
       {10, 9, 10, 10, 10, 10}},
      {"a clock that goes back between two pauses",
       false,
       {},
       {0, 0, -1000 * kMs},
       {},
       {},
       {10, 10, 10, 10, 10, 10}},
      {"a clock that goes back during a sleep",
       false,
       {},
       {},
       {},
       {0, 0, 500 * kMs},
       {10, 10, 10, 10, 10, 10}},
      {"a clock that jumps ahead by more than a stall",
       false,
       {},
       {0, 0, 10000 * kMs},
       {},
       {},
       {10, 10, 10, 10, 10, 10}},
      {"a clock that jumps ahead by less: the pauses make it up",
       false,
       {},
       {0, 0, 25 * kMs},
       {},
       {},
       {10, 10, 0, 0, 5, 10}},
  };
  for (const Case& c : cases) {
    fake = FakeClock{0, 0, c.frozen, 123 * kMs, 0, 0};
    Pacing p = {0, 0};
    for (size_t i = 0; i < c.slept.size(); ++i) {
      if (i < c.work.size()) fake.real += c.work[i] * kMs;
      if (i < c.jump.size()) fake.offset += c.jump[i];
      if (i < c.early.size()) fake.early = c.early[i];
      if (i < c.back.size()) fake.back_in_sleep = c.back[i];
      const int64_t before = fake.real;
      PacedSleep(&p, kFake, 10);
      const int64_t slept = fake.real - before;
      EXPECT_LE(slept, 10 * kMs + kPacingTickNs) << c.what << ", pause " << i;
      EXPECT_EQ(slept, c.slept[i] * kMs) << c.what << ", pause " << i;
    }
  }
}

TEST(Pacing, AWaitOnThePlayerStartsTheDeadlineAnewAndAPauseOfNothingSleepsNot) {
  fake = FakeClock{0, 0, false, 0, 0, 0};
  Pacing p = {0, 0};
  PacedSleep(&p, kFake, 10);
  fake.real += 30 * kMs;  // the player took 30 ms: no stall, but a wait on the player
  PacingRestart(&p);
  int64_t before = fake.real;
  PacedSleep(&p, kFake, 10);
  EXPECT_EQ(fake.real - before, 10 * kMs);
  before = fake.real;
  PacedSleep(&p, kFake, 0);
  PacedSleep(&p, kFake, -5);
  EXPECT_EQ(fake.real, before);
}

// Something comes came_at of real time from the start of the ticks (never,
// when negative); the fake's wait ends then, or after what it was asked.
int64_t came_at = -1;
int64_t ticks_began = 0;  // the real time when the ticks began
int64_t FakeWait(int64_t ns, int* came) {
  const int64_t now = fake.real - ticks_began;
  if (came_at >= 0 && came_at >= now && came_at < now + ns) {
    *came = 1;
    fake.real = ticks_began + came_at;
    fake.offset -= fake.back_in_sleep;
    fake.back_in_sleep = 0;
    return came_at - now;
  }
  return FakeSleep(ns);
}

// Thirteen ticks of 10 ms as one wait, after a pause of 10 ms: the ticks
// slept, and the real time they took, whatever the clock does.
TEST(Pacing, TicksSleptAsOneWaitEndWhereTheTickUnderWayEnds) {
  struct Case {
    const char* what;
    bool frozen;
    int64_t work;   // real time between the pause and the ticks
    int64_t came;   // when something comes, from the ticks' start; -1: never
    int64_t jump;   // the clock jumps by this during the wait
    int ticks;      // the ticks slept
    int64_t slept;  // their real time, in microseconds
  } cases[] = {
      {"nothing comes", false, 0, -1, 0, 13, 130000},
      {"a key in the fourth tick", false, 0, 35 * kMs, 0, 4, 40000},
      {"a key at once", false, 0, 0, 0, 1, 10000},
      {"a key as a tick ends is met there", false, 0, 20 * kMs, 0, 2, 20000},
      {"a key a moment after a tick's end is met there too", false, 0, 20 * kMs + 200000, 0, 2,
       20200},
      {"a key later in the tick waits for its end", false, 0, 20 * kMs + 300000, 0, 3, 30000},
      {"a key in the last tick", false, 0, 125 * kMs, 0, 13, 130000},
      {"a slow frame before comes out of the ticks", false, 3, -1, 0, 13, 127000},
      {"a slow frame, then a key: the ticks keep to the grid", false, 3, 28 * kMs, 0, 4, 37000},
      {"after a stall the ticks start from now", false, 80, 35 * kMs, 0, 4, 40000},
      {"a clock that stands still, nothing comes", true, 0, -1, 0, 13, 130000},
      {"a clock that stands still, a key", true, 0, 35 * kMs, 0, 4, 41000},
      {"a clock that goes back, a key", false, 0, 35 * kMs, -500 * kMs, 4, 41000},
      {"a clock that jumps ahead, a key", false, 0, 35 * kMs, 10000 * kMs, 4, 35000},
      {"a clock that gains a little, a key in the last tick", false, 0, 125 * kMs, 40 * kMs, 13,
       125000},
  };
  for (const Case& c : cases) {
    fake = FakeClock{0, 0, c.frozen, 123 * kMs, 0, 0};
    Pacing p = {0, 0};
    PacedSleep(&p, kFake, 10);
    fake.real += c.work * kMs;
    fake.back_in_sleep = -c.jump;
    ticks_began = fake.real;
    came_at = c.came;
    EXPECT_EQ(PacedTicks(&p, kFake, 10, 13, FakeWait), c.ticks) << c.what;
    EXPECT_EQ(fake.real - ticks_began, c.slept * 1000) << c.what;
    EXPECT_LE(fake.real - ticks_began, c.ticks * 10 * kMs + kPacingTickNs) << c.what;
  }
  came_at = -1;
  fake = FakeClock{0, 0, false, 0, 0, 0};
  Pacing p = {0, 0};
  EXPECT_EQ(PacedTicks(&p, kFake, 0, 13, FakeWait), 0);
  EXPECT_EQ(PacedTicks(&p, kFake, 10, 0, FakeWait), 0);
  EXPECT_EQ(fake.real, 0);
}

// After ticks that a key ended, the next pause keeps to their grid.
TEST(Pacing, ThePauseAfterTicksAKeyEndedKeepsToTheirGrid) {
  fake = FakeClock{0, 0, false, 0, 0, 0};
  Pacing p = {0, 0};
  ticks_began = 0;
  came_at = 35 * kMs;
  ASSERT_EQ(PacedTicks(&p, kFake, 10, 13, FakeWait), 4);
  came_at = -1;
  fake.real += 2 * kMs;  // the poll and a move took 2 ms
  const int64_t before = fake.real;
  PacedSleep(&p, kFake, 10);
  EXPECT_EQ(fake.real - before, 8 * kMs);
}

}  // namespace
