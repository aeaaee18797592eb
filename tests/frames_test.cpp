// What the terminal is sent, frame by frame: the game draws on the in-memory
// console and, at once, through the terminal encoder, whose bytes go out only
// when the game pauses (as the terminal back end sends them). At every pause
// the bytes sent so far, rendered as a terminal renders them, must show what
// the in-memory console shows; each frame must go out in one write; and a
// frame must hold the very bytes it held when every placement was sent whole,
// less placements.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "data/status.h"
#include "field/map.h"
#include "field/movement.h"
#include "flow/battle.h"
#include "platform/encoder.h"
#include "platform/memory/memory_console.h"
#include "screen/wipes.h"
#include "support.h"
#include "terminal_renderer.h"

namespace {

constexpr int kRows = 25;

// Drawing on both; a pause ends a frame.
TerminalOutput encoder;
TerminalOutput whole;  // the same encoder, every placement sent whole
std::vector<std::string> frames, whole_frames;
std::string frame, whole_frame;
int writes_in_frame = 0;
int extra_writes = 0;  // writes beyond one a frame that the buffer's size did not call for
TerminalRenderer* renderer = nullptr;
int mismatches = 0;

void Sink(const char* bytes, int count) {
  frame.append(bytes, static_cast<size_t>(count));
  ++writes_in_frame;
}
void WholeSink(const char* bytes, int count) {
  whole_frame.append(bytes, static_cast<size_t>(count));
}

void BothWrite(const char* bytes, int count) {
  MemoryBackend().write_bytes(bytes, count);
  TerminalOutputText(&encoder, bytes, count);
  TerminalOutputText(&whole, bytes, count);
}
void BothPlace(int column, int row) {
  MemoryBackend().place_cursor(column, row);
  TerminalOutputPlace(&encoder, column, row);
  whole.cursor_known = 0;  // so that this placement goes out whole
  TerminalOutputPlace(&whole, column, row);
}
void BothBegin() {
  MemoryBackend().begin_screen();
  TerminalOutputClear(&encoder);
  TerminalOutputClear(&whole);
}
void Pause(int ms) {
  MemoryBackend().sleep_ms(ms);
  TerminalOutputFlush(&encoder);
  TerminalOutputFlush(&whole);
  int needed = frame.empty() ? 0 : 1 + static_cast<int>((frame.size() - 1) / kTerminalOutMax);
  if (writes_in_frame > needed) extra_writes += writes_in_frame - needed;
  writes_in_frame = 0;
  frames.push_back(frame);
  whole_frames.push_back(whole_frame);
  renderer->Feed(frame);
  frame.clear();
  whole_frame.clear();
  std::string difference = CompareWithMemoryConsole(*renderer);
  if (!difference.empty() && ++mismatches <= 3)
    ADD_FAILURE() << "at pause " << frames.size() << ", " << difference;
}

// Leaves out every placement (absolute or a column move).
std::string WithoutPlacements(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t j = i + 2;
      while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
      if (j < bytes.size() && (bytes[j] == 'H' || bytes[j] == 'G') &&
          bytes.compare(i, 3, "\x1b[H")) {
        i = j;
        continue;
      }
    }
    out += bytes[i];
  }
  return out;
}

class FramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setlocale(LC_CTYPE, "C.UTF-8");
    UseMemoryConsole(kRows);
    backend = MemoryBackend();
    backend.write_bytes = BothWrite;
    backend.place_cursor = BothPlace;
    backend.begin_screen = BothBegin;
    backend.sleep_ms = Pause;
    UseConsoleBackend(&backend);
    TerminalOutputInit(&encoder, Sink, 80, kRows, 0);
    TerminalOutputInit(&whole, WholeSink, 80, kRows, 0);
    frames.clear();
    whole_frames.clear();
    frame.clear();
    whole_frame.clear();
    extra_writes = 0;
    mismatches = 0;
    renderer = &picture;
    dir.CopyGameData();
  }
  void ExpectFramesHold() {
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(extra_writes, 0);  // one write a frame, or one a full buffer
    ASSERT_EQ(frames.size(), whole_frames.size());
    size_t sent = 0, sent_whole = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
      EXPECT_EQ(WithoutPlacements(frames[k]), WithoutPlacements(whole_frames[k])) << "frame " << k;
      sent += frames[k].size();
      sent_whole += whole_frames[k].size();
    }
    EXPECT_LT(sent, sent_whole);  // some placements moved nothing or only a column
    RecordProperty("bytes", std::to_string(sent) + " of " + std::to_string(sent_whole));
  }
  ConsoleBackend backend;
  TerminalRenderer picture{80, kRows};
  ScratchDir dir;
};

TEST_F(FramesTest, TheBattleScreenShowsAtEveryPauseWhatWasDrawn) {
  ASSERT_EQ(LoadHeroStatus() && LoadAllEnemies() && LoadAllSkills(), 1);
  DrawBattleScreen();
  EXPECT_EQ(static_cast<int>(frames.size()), memory_console.sleeps);
  EXPECT_GT(frames.size(), 100u);
  ExpectFramesHold();
}

TEST_F(FramesTest, TheWipesAndTheFieldShowAtEveryPauseWhatWasDrawn) {
  ASSERT_EQ(LoadHeroStatus() && LoadAllEnemies(), 1);
  LoadFieldMap("field_map.txt");
  BothBegin();
  WipeIn();
  WipeOut();
  DrawFieldMap();
  MoveHero(kKeyDown);
  MoveHero(kKeyRight);
  StepEnemyLeft(enemies[kPawn]);
  Pause(10);
  ExpectFramesHold();
}

}  // namespace
