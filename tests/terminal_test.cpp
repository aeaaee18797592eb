// The POSIX terminal back end on a pseudo-terminal: what a player's keys and
// the shell's job control do to it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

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
  usleep(50000);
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

}  // namespace
