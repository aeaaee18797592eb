// What a terminal is sent, frame by frame: the game draws on the in-memory
// console and, at once, through the terminal encoder keeping the picture as
// on a terminal, whose bytes go out only when the game pauses or reads (as
// the terminal back end sends them). At every pause the bytes sent so far,
// rendered as a terminal renders them, must show what the in-memory console
// shows, on a terminal that shows ambiguous-width characters as the encoder
// was told (and, told nothing, on one that shows them one cell wide and on
// one that shows them two); and each frame must go out in one write.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "data/status.h"
#include "field/map.h"
#include "field/movement.h"
#include "field/round.h"
#include "flow/battle.h"
#include "platform/encoder.h"
#include "platform/memory/memory_console.h"
#include "rules/random.h"
#include "screen/wipes.h"
#include "support.h"
#include "terminal_renderer.h"

namespace {

constexpr int kRows = 25;

TerminalOutput encoder;
TerminalPicture picture;
std::string frame;  // the bytes of the frame being sent
int frames = 0;     // frames ended so far
int writes_in_frame = 0;
int extra_writes = 0;  // frames that took more than one write
std::vector<TerminalRenderer*> terminals;
int mismatches = 0;

void Sink(const char* bytes, int count) {
  frame.append(bytes, static_cast<size_t>(count));
  ++writes_in_frame;
}

// Sends the frame and checks every terminal's picture.
void EndFrame() {
  TerminalOutputFlush(&encoder);
  if (writes_in_frame > 1) ++extra_writes;
  writes_in_frame = 0;
  ++frames;
  for (TerminalRenderer* t : terminals) {
    t->Feed(frame);
    std::string difference = CompareWithMemoryConsole(*t, false);
    if (!difference.empty() && ++mismatches <= 3)
      ADD_FAILURE() << "at frame " << frames << ", on a terminal with " << t->ambiguous_cells
                    << " cells for an ambiguous character: " << difference;
  }
  frame.clear();
}

void BothWrite(const char* bytes, int count) {
  MemoryBackend().write_bytes(bytes, count);
  TerminalOutputText(&encoder, bytes, count);
}
void BothPlace(int column, int row) {
  MemoryBackend().place_cursor(column, row);
  TerminalOutputPlace(&encoder, column, row);
}
void BothBegin() {
  MemoryBackend().begin_screen();
  TerminalOutputClear(&encoder);
}
void Pause(int ms) {
  MemoryBackend().sleep_ms(ms);
  EndFrame();
}
int ReadThenFrame() {
  EndFrame();
  return MemoryBackend().read_char();
}

class FramesTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    setlocale(LC_CTYPE, "C.UTF-8");
    UseMemoryConsole(kRows);
    backend = MemoryBackend();
    backend.write_bytes = BothWrite;
    backend.place_cursor = BothPlace;
    backend.begin_screen = BothBegin;
    backend.sleep_ms = Pause;
    backend.read_char = ReadThenFrame;
    UseConsoleBackend(&backend);
    TerminalOutputInit(&encoder, Sink, 80, kRows, 0);
    TerminalOutputKeep(&encoder, &picture);
    TerminalOutputShowCursor(&encoder, 0);  // hidden while the game draws
    encoder.ambiguous = GetParam();
    narrow.ambiguous_cells = 1;
    terminals.clear();
    if (GetParam() != kAmbiguousWide) terminals.push_back(&narrow);
    if (GetParam() != kAmbiguousNarrow) terminals.push_back(&wide);
    frame.clear();
    frames = 0;
    writes_in_frame = 0;
    extra_writes = 0;
    mismatches = 0;
    dir.CopyGameData();
  }
  void ExpectFramesHold() {
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(extra_writes, 0);  // at most one write a frame
  }
  ConsoleBackend backend;
  TerminalRenderer narrow{80, kRows}, wide{80, kRows};
  ScratchDir dir;
};

TEST_P(FramesTest, TheBattleScreenAndItsMessagesShowAtEveryFrameWhatWasDrawn) {
  ASSERT_EQ(LoadHeroStatus() && LoadAllEnemies() && LoadAllSkills(), 1);
  current_hp = hero.hp_max;
  SeedRandom(7);
  DrawBattleScreen();
  EXPECT_GT(frames, 100);
  // The battle's messages run on below the screen and scroll it up.
  MemoryFeedInput("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n", 20);
  FightPawn();
  ClosingPrompt();
  EndFrame();
  EXPECT_GT(memory_console.scrolls, 0);
  ExpectFramesHold();
}

TEST_P(FramesTest, TheWipesAndTheFieldShowAtEveryFrameWhatWasDrawn) {
  ASSERT_EQ(LoadHeroStatus() && LoadAllEnemies(), 1);
  LoadFieldMap("field_map.txt");
  BothBegin();
  WipeIn(kFieldRows, kFieldColumns);
  WipeOut(kFieldRows, kFieldColumns);
  DrawFieldPicture();
  MoveHero(kKeyDown);
  MoveHero(kKeyRight);
  StepEnemyLeft(enemies[kPawn]);
  Pause(10);
  // As when a piece meets the hero: the wipes over the map.
  WipeIn(kFieldRows, kFieldColumns);
  WipeOut(kFieldRows, kFieldColumns);
  ExpectFramesHold();
}

TEST_P(FramesTest, AfterTheTerminalsPictureIsLostTheNextFrameShowsItWhole) {
  ASSERT_EQ(LoadHeroStatus() && LoadAllEnemies(), 1);
  LoadFieldMap("field_map.txt");
  BothBegin();
  DrawFieldPicture();
  Pause(10);
  // A stop: the shell writes over the picture, the back end says it is lost.
  for (TerminalRenderer* t : terminals) t->Feed("\r\n[1]+  Stopped    field\r\n$ fg\r\nfield\r\n");
  TerminalOutputLoseCursor(&encoder);
  MoveHero(kKeyDown);
  Pause(10);
  ExpectFramesHold();
}

INSTANTIATE_TEST_SUITE_P(AmbiguousWidths, FramesTest,
                         ::testing::Values(kAmbiguousUnknown, kAmbiguousNarrow, kAmbiguousWide));

}  // namespace
