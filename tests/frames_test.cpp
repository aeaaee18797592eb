// What the terminal is sent, frame by frame: the game draws on the in-memory
// console and, at once, through the terminal encoder, whose bytes go out only
// when the game pauses (as the terminal back end sends them). At every pause
// the bytes sent so far, rendered as a terminal renders them, must show what
// the in-memory console shows; each frame must go out in one write; and a
// frame must hold the very bytes it held when every placement was sent whole,
// less placements.
#include <gtest/gtest.h>
#include <iconv.h>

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

namespace {

constexpr int kRows = 25;

// A terminal of 80 x kRows as far as the encoder's bytes go: absolute and
// column placements, erasing cells, clearing, the cursor's modes (ignored),
// a line feed that also returns (as the terminal's output processing makes
// it) and a wrap pending after the last column. Every character of the code
// page that is two bytes there takes two cells (a terminal set to show
// ambiguous-width characters wide).
struct Renderer {
  std::vector<std::string> cells = std::vector<std::string>(kRows * 80, " ");  // "" continues
  int x = 0, y = 0;
  bool pending_wrap = false;
  iconv_t to_sjis = iconv_open("CP932", "UTF-8");
  ~Renderer() { iconv_close(to_sjis); }

  std::string& At(int column, int row) { return cells[static_cast<size_t>(row * 80 + column)]; }
  void LineFeed() {
    if (y + 1 < kRows) {
      ++y;
      return;
    }
    cells.erase(cells.begin(), cells.begin() + 80);
    cells.insert(cells.end(), 80, " ");
  }
  void Put(const std::string& sjis) {
    int width = static_cast<int>(sjis.size());
    if (pending_wrap || x + width > 80) {
      x = 0;
      LineFeed();
      pending_wrap = false;
    }
    if (At(x, y).empty() && x > 0) At(x - 1, y) = " ";  // half of a wide one overwritten
    if (x + width < 80 && At(x + width, y).empty()) At(x + width, y) = " ";
    At(x, y) = sjis;
    if (width == 2) At(x + 1, y) = "";
    x += width;
    if (x >= 80) {
      x = 79;
      pending_wrap = true;
    }
  }
  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        size_t j = i + 2;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
        Control(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b == '\r') {
        x = 0;
        pending_wrap = false;
        ++i;
      } else if (b == '\n') {
        x = 0;
        pending_wrap = false;
        LineFeed();
        ++i;
      } else {
        size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        std::string utf8 = bytes.substr(i, n);
        char out[4];
        char* src = &utf8[0];
        char* dst = out;
        size_t src_left = n, dst_left = sizeof out;
        iconv(to_sjis, &src, &src_left, &dst, &dst_left);
        Put(std::string(out, static_cast<size_t>(dst - out)));
        i += n;
      }
    }
  }
  void Control(const std::string& params, char final_byte) {
    if (!params.empty() && params[0] == '?') return;  // the cursor shown or hidden
    int a = 0, b = 0;
    bool second = false;
    for (char c : params) {
      if (c == ';')
        second = true;
      else if (second)
        b = b * 10 + (c - '0');
      else
        a = a * 10 + (c - '0');
    }
    pending_wrap = false;
    if (final_byte == 'H') {
      y = std::min(std::max(a, 1), kRows) - 1;
      x = std::min(std::max(b, 1), 80) - 1;
    } else if (final_byte == 'G') {
      x = std::min(std::max(a, 1), 80) - 1;
    } else if (final_byte == 'X') {
      for (int k = 0; k < std::max(a, 1) && x + k < 80; ++k) At(x + k, y) = " ";
    } else if (final_byte == 'J') {
      for (std::string& cell : cells) cell = " ";
    }
  }
  std::string Row(int row) {
    std::string text;
    for (int c = 0; c < 80; ++c) text += At(c, row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

// Drawing on both; a pause ends a frame.
TerminalOutput encoder;
TerminalOutput whole;  // the same encoder, every placement sent whole
std::vector<std::string> frames, whole_frames;
std::string frame, whole_frame;
int writes_in_frame = 0;
int extra_writes = 0;  // writes beyond one a frame that the buffer's size did not call for
Renderer* renderer = nullptr;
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
  for (int r = 0; r < kRows; ++r)
    if (renderer->Row(r) != RowText(r) && ++mismatches <= 3)
      ADD_FAILURE() << "at pause " << frames.size() << ", row " << r << ":\n  sent  "
                    << renderer->Row(r) << "\n  drawn " << RowText(r);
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
  Renderer picture;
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
