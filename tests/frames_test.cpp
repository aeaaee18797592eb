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

long long bytes_sent = 0;  // every byte sent so far

void Sink(const char* bytes, int count) {
  frame.append(bytes, static_cast<size_t>(count));
  ++writes_in_frame;
  bytes_sent += count;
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
    encoder.line_feed_returns = 1;  // as a terminal's output processing is set, usually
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
  FightPiece();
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

// What the scenes of the wire bench send, to the byte, on a terminal that
// returns at a line feed and shows an ambiguous-width character one cell
// wide (the bench's default): the drawing is fixed by the shipped data and
// the in-memory clock, so any byte more or less that the encoder's choices
// cost shows here, each frame still checked against what was drawn.
class WireBytesTest : public FramesTest {};

TEST_P(WireBytesTest, TheWireBenchsScenesSendTheirKnownBytes) {
  ASSERT_EQ(LoadHeroStatus() && LoadAllEnemies() && LoadAllSkills(), 1);
  LoadFieldMap("field_map.txt");
  struct Case {
    const char* scene;
    void (*draw)();
    long long bytes;
  } cases[] = {
      {"the battle screen's slide-in", DrawBattleScreen, 2654},
      {"the field's wipes",
       [] {
         WipeIn(kFieldRows, kFieldColumns);
         WipeOut(kFieldRows, kFieldColumns);
       },
       2803},
      {"the field's map",
       [] {
         DrawFieldPicture();
         Pause(0);
       },
       526},  // the hint with the experience, the items and the skills
  };
  // The game's state as the bench draws it, whatever other checks left.
  current_hp = hero.hp_max;
  current_piece = kPawn;
  start_note.shown = 0;
  for (const Case& c : cases) {  // each on a fresh terminal, as the bench draws it
    UseMemoryConsole(kRows);
    UseConsoleBackend(&backend);
    TerminalOutputInit(&encoder, Sink, 80, kRows, 0);
    TerminalOutputKeep(&encoder, &picture);
    TerminalOutputShowCursor(&encoder, 0);
    encoder.ambiguous = kAmbiguousNarrow;
    encoder.line_feed_returns = 1;
    BothBegin();
    EndFrame();
    bytes_sent = 0;
    c.draw();
    EXPECT_EQ(bytes_sent, c.bytes) << c.scene;
  }
  ExpectFramesHold();
}

// A frame larger than the encoder's buffer goes out in several writes, and
// the terminal still shows it as drawn: the whole picture, then every row
// slid two columns, then a line break on the last row that scrolls it.
TEST(LargeFrames, AFrameLargerThanTheBufferShowsWhatWasDrawn) {
  setlocale(LC_CTYPE, "C.UTF-8");
  constexpr int kTallRows = kMemoryMaxRows;
  UseMemoryConsole(kTallRows);
  static ConsoleBackend backend;
  backend = MemoryBackend();
  backend.write_bytes = BothWrite;
  backend.place_cursor = BothPlace;
  backend.begin_screen = BothBegin;
  UseConsoleBackend(&backend);
  TerminalOutputInit(&encoder, Sink, 80, kTallRows, 0);
  TerminalOutputKeep(&encoder, &picture);
  TerminalOutputShowCursor(&encoder, 0);
  encoder.ambiguous = kAmbiguousUnknown;  // each ■ and ● padded: the most bytes
  // On a terminal whose line feed does not return (its output processing
  // off), as the encoder was told.
  static TerminalRenderer narrow(80, kTallRows), wide(80, kTallRows);
  narrow.ambiguous_cells = 1;
  narrow.line_feed_returns = wide.line_feed_returns = false;
  terminals = {&narrow, &wide};
  frame.clear();
  frames = 0;
  writes_in_frame = 0;
  mismatches = 0;
  auto at = [](int column, int row, const std::string& text) {
    ConsolePlaceCursor(column, row);
    ConsoleWrite(text.data(), static_cast<int>(text.size()));
  };
  // Row by row its number, then wide characters, a different run on each row.
  const char* kCharacters[] = {"あ", "■", "●", "◆", "兵", "■", "●", "◆"};
  auto draw = [&](int column) {
    for (int r = 0; r < kTallRows; ++r) {
      char number[8];
      snprintf(number, sizeof number, "%03d", r);
      at(0, r, number);
      std::string run;
      for (int k = 0; k < 37; ++k) run += kCharacters[(r + k) % 8];
      at(column, r, run);
    }
  };
  BothBegin();
  draw(6);
  TerminalOutputFlush(&encoder);
  const size_t first_bytes = frame.size();
  const int first_writes = writes_in_frame;
  EndFrame();
  EXPECT_GT(first_bytes, static_cast<size_t>(kTerminalOutMax + kTerminalOutMax / 2));
  EXPECT_GT(first_writes, 1);
  for (int r = 0; r < kTallRows; ++r) at(4, r, "  ");
  draw(4);
  at(76, 5, "    ");
  EndFrame();
  at(3, kTallRows - 1, "\nend");
  EndFrame();
  EXPECT_EQ(mismatches, 0);
  terminals.clear();
}

INSTANTIATE_TEST_SUITE_P(AmbiguousWidths, FramesTest,
                         ::testing::Values(kAmbiguousUnknown, kAmbiguousNarrow, kAmbiguousWide));
INSTANTIATE_TEST_SUITE_P(TheBenchsTerminal, WireBytesTest, ::testing::Values(kAmbiguousNarrow));

}  // namespace
