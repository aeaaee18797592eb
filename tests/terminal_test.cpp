// The POSIX terminal back end on a pseudo-terminal: what a player's keys and
// the shell's job control do to it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/console.h"
#include "pty_support.h"
#include "terminal_renderer.h"

namespace {

// Shows a marker on the top row and sends it at once.
void Show(const char* marker) {
  ConsolePlaceCursor(0, 0);
  ConsoleWrite(marker, static_cast<int>(std::char_traits<char>::length(marker)));
  ConsoleSleep(1);
}

// Keys typed while the keys were polled, read or not, do not reach the line
// input that follows: only "z" does.
int KeysThenLine() {
  ConsoleKeyMode(1);
  Show("<ready>");
  for (int k = 0; k < 400 && !ConsoleKeyWaiting(); ++k) ConsoleSleep(5);
  Show("<polled>");
  WaitForTheTest();  // meanwhile more keys wait, not yet read
  // Until the terminal holds them ("cd" and Enter; "ab" too, unless read):
  // the test's typing reaches it a moment later, longer on a busy machine.
  int waiting = 0;
  for (int k = 0; k < 2000 && ioctl(0, FIONREAD, &waiting) == 0 && waiting < 3; ++k)
    ConsoleSleep(5);
  ConsoleKeyMode(0);
  Show("<lines>");
  return ConsoleReadChar() == 'z' ? 0 : 1;
}

TEST(Terminal, KeysTypedForThePollingDoNotCarryOverToLineInput) {
  PtyChild child = StartOnPty(KeysThenLine);
  ASSERT_TRUE(WaitToSee(child, "<ready>"));
  Type(child, "ab");
  ASSERT_TRUE(WaitToSee(child, "<polled>"));
  Type(child, "cd\r");
  GoOn(child);
  ASSERT_TRUE(WaitToSee(child, "<lines>"));
  Type(child, "z\r");
  EXPECT_EQ(Finish(child), 0) << child.seen;
}

// A lone Escape becomes a key of its own once nothing follows it.
int LoneEscape() {
  ConsoleKeyMode(1);
  Show("<ready>");
  for (int k = 0; k < 400; ++k) {
    if (ConsoleKeyWaiting()) return ConsoleReadKey() == 27 ? 0 : 2;
    ConsoleSleep(5);
  }
  return 1;  // it never settled
}

TEST(Terminal, ALoneEscapeSettlesIntoAKey) {
  PtyChild child = StartOnPty(LoneEscape);
  ASSERT_TRUE(WaitToSee(child, "<ready>"));
  Type(child, "\x1b");
  EXPECT_EQ(Finish(child), 0);
}

// After a stop the shell has written where it liked: the next frame puts
// the whole picture back, and the game's next placement lands where it says.
int PlaceAcrossAStop() {
  ConsoleBeginScreen();
  ConsolePlaceCursor(10, 5);
  ConsoleWrite("a", 1);
  Show("<drawn>");
  WaitForTheTest();  // stopped and continued meanwhile
  ConsolePlaceCursor(12, 5);
  ConsoleWrite("b", 1);
  Show("<again>");
  return 0;
}

TEST(Terminal, AfterAContinueThePictureComesBackWhole) {
  PtyChild child = StartOnPty(PlaceAcrossAStop);
  ASSERT_TRUE(WaitToSee(child, "<drawn>"));
  kill(child.pid, SIGSTOP);
  int status;
  ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  kill(child.pid, SIGCONT);
  GoOn(child);
  ASSERT_TRUE(WaitToSee(child, "<again>"));
  EXPECT_EQ(Finish(child), 0);
  // What a terminal shows of it, the shell's lines written during the stop.
  const size_t stopped_at = child.seen.find("<drawn>") + 7;
  TerminalRenderer terminal(80, 25);
  terminal.Feed(child.seen.substr(0, stopped_at));
  terminal.Feed("\r\n[1]+  Stopped                 game\r\n$ fg\r\ngame\r\n");
  terminal.Feed(child.seen.substr(stopped_at));
  EXPECT_EQ(terminal.Row(0), "<again>");
  EXPECT_EQ(terminal.Row(5), "          a b");
  for (int row : {1, 2, 3, 4, 6, 7}) EXPECT_EQ(terminal.Row(row), "") << row;
}

// A frame far larger than the terminal takes at once, each row marked,
// then a Ctrl-C while it is being written: what went out goes out once, in
// order, and then the way out.
constexpr int kBigColumns = 300, kBigRows = 150;
int BigFrame() {
  ConsoleBeginScreen();
  std::string fill;
  for (int k = 0; k < 140; ++k) fill += "\x82\xA0";  // あ
  for (int r = 0; r < kBigRows; ++r) {
    char mark[16];
    snprintf(mark, sizeof mark, "<%03d>", r);
    ConsolePlaceCursor(0, r);
    ConsoleWrite(mark, 5);
    ConsoleWrite(fill.data(), static_cast<int>(fill.size()));
  }
  ConsoleSleep(1);  // the frame goes out: the terminal is not read meanwhile
  return 0;
}

TEST(Terminal, ACtrlCWhileAFrameGoesOutSendsNothingTwiceAndThenTheWayOut) {
  PtyChild child = StartOnPty(BigFrame, kBigColumns, kBigRows);
  // The child asks how the terminal shows ■, gets no answer, then writes; the
  // frame is more than the terminal holds, so it waits on the test's reading
  // once the first row is out.
  ASSERT_TRUE(WaitToSee(child, "<000>", 10000));
  kill(child.pid, SIGINT);
  EXPECT_EQ(Finish(child), 128 + SIGINT);
  // The rows that went out, each once and in order.
  int rows = 0;
  for (size_t at = child.seen.find('<'); at != std::string::npos;
       at = child.seen.find('<', at + 1)) {
    char expected[16];
    snprintf(expected, sizeof expected, "<%03d>", rows);
    ASSERT_EQ(child.seen.compare(at, 5, expected), 0) << "after row " << rows;
    ++rows;
  }
  EXPECT_GT(rows, 0);
  // The way out: the cursor below the picture, shown, after all of it.
  EXPECT_NE(child.seen.rfind("\x1b[?25h"), std::string::npos);
  EXPECT_GT(child.seen.rfind("\x1b[?25h"), child.seen.rfind('<'));
}

}  // namespace
