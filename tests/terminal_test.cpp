// The POSIX terminal back end on a pseudo-terminal: what a player's keys and
// the shell's job control do to it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "pty_support.h"
#include "support.h"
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

// Rows drawn one under the other from the first column, then lines that
// scroll the screen at the bottom: on a terminal whose output processing
// returns at a line feed (as a pseudo-terminal starts), each line move is
// sent as one line feed, never a carriage return that the terminal's own
// would double.
int RowsThenScrolls() {
  ConsoleBeginScreen();
  for (int r = 0; r < 6; ++r) {
    char text[8];
    snprintf(text, sizeof text, "row%d", r);
    ConsolePlaceCursor(0, r);
    ConsoleWrite(text, 4);
    ConsoleSleep(1);
  }
  ConsolePlaceCursor(0, 24);
  ConsoleWrite("last\nmore\nend", 13);
  ConsoleWrite("<done>", 6);
  ConsoleSleep(1);
  return 0;
}

TEST(Terminal, EachLineMoveIsOneLineFeedOnTheWire) {
  PtyChild child = StartOnPty(RowsThenScrolls);
  ASSERT_TRUE(WaitToSee(child, "<done>"));
  EXPECT_EQ(Finish(child), 0);
  EXPECT_EQ(child.seen.find("\r\r\n"), std::string::npos);
  const size_t drawn = child.seen.rfind("\x1b[2J");
  ASSERT_NE(drawn, std::string::npos);
  TerminalRenderer terminal(80, 25);
  terminal.Feed(child.seen.substr(drawn, child.seen.find("<done>") + 6 - drawn));
  for (int r = 2; r < 6; ++r) EXPECT_EQ(terminal.Row(r - 2), "row" + std::to_string(r)) << r;
  EXPECT_EQ(terminal.Row(22), "last");
  EXPECT_EQ(terminal.Row(23), "more");
  EXPECT_EQ(terminal.Row(24), "end<done>");
}

// Draws a row under a cleared screen, the cursor hidden, and then goes on
// pausing, as an animation does, until a signal ends it.
int DrawThenPause() {
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // the signals that dump a core dump none here
  ConsoleBeginScreen();
  ConsolePlaceCursor(0, 3);
  ConsoleWrite("<drawn>", 7);
  for (int k = 0; k < 2000; ++k) ConsoleSleep(10);
  return 3;  // no signal came
}

// The terminal's mode as the program's side of it has it.
bool Echoes(int master, bool* edits_lines) {
  struct termios mode;
  if (tcgetattr(master, &mode) != 0) return false;
  *edits_lines = (mode.c_lflag & ICANON) != 0;
  return (mode.c_lflag & ECHO) != 0;
}

TEST(Terminal, EverySignalThatEndsAProcessGivesTheTerminalBackAndEndsItByItsOwnStatus) {
  struct Ending {
    const char* name;
    int sig;
  } endings[] = {
      {"INT", SIGINT},   {"TERM", SIGTERM}, {"HUP", SIGHUP},       {"QUIT", SIGQUIT},
      {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"ALRM", SIGALRM},     {"VTALRM", SIGVTALRM},
      {"PROF", SIGPROF}, {"PIPE", SIGPIPE}, {"XCPU", SIGXCPU},     {"XFSZ", SIGXFSZ},
      {"IO", SIGIO},     {"PWR", SIGPWR},   {"STKFLT", SIGSTKFLT}, {"SYS", SIGSYS},
      {"TRAP", SIGTRAP}, {"ABRT", SIGABRT}, {"SEGV", SIGSEGV},     {"BUS", SIGBUS},
      {"FPE", SIGFPE},   {"ILL", SIGILL},   {"RTMIN", SIGRTMIN},   {"RTMAX", SIGRTMAX},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(std::string("SIG") + e.name);
    PtyChild child = StartOnPty(DrawThenPause);
    ASSERT_TRUE(WaitToSee(child, "\x1b[6n"));  // how wide the terminal shows ■
    Type(child, "\x1b[1;3R");
    ASSERT_TRUE(WaitToSee(child, "<drawn>"));
    bool edits_lines = true;
    EXPECT_FALSE(Echoes(child.master, &edits_lines));  // the program's mode
    EXPECT_FALSE(edits_lines);
    kill(child.pid, e.sig);
    const int master = dup(child.master);  // Finish closes its own
    EXPECT_EQ(Finish(child), 128 + e.sig);
    EXPECT_TRUE(Echoes(master, &edits_lines));  // the terminal's own mode again
    EXPECT_TRUE(edits_lines);
    close(master);
    // The way out, after the picture: the cursor shown, at the start of the
    // row below it.
    const size_t drawn = child.seen.find("<drawn>");
    EXPECT_NE(child.seen.find("\x1b[?25h", drawn), std::string::npos);
    TerminalRenderer terminal(80, 25);
    terminal.Feed(child.seen);
    EXPECT_EQ(terminal.Row(3), "<drawn>");
    EXPECT_EQ(terminal.y, 4);
    EXPECT_EQ(terminal.x, 0);
  }
}

// Two black squares at the top-left of a cleared screen.
int TwoSquares() {
  ConsoleBeginScreen();
  ConsolePlaceCursor(0, 0);
  ConsoleWrite("\x81\xA1\x81\xA1", 4);  // ■■
  ConsolePlaceCursor(0, 2);
  ConsoleWrite("<drawn>", 7);
  ConsoleSleep(1);
  return 0;
}

TEST(Terminal, TheSquaresStandTwoCellsApartHoweverTheTerminalAnswersTheProbe) {
  const std::string square = "\x81\xA1";  // ■, as the renderer gives a cell
  struct Case {
    const char* answer;       // where the terminal says ■ left its cursor; "" for no answer
    std::vector<int> widths;  // the cells a terminal that answers so shows ■ in
  } cases[] = {
      {"\x1b[1;3R", {2}},
      {"\x1b[1;2R", {1}},
      {"", {1, 2}},  // no answer in time: padded, so that either terminal shows it right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer: ") + (c.answer[0] ? c.answer + 1 : "none"));
    PtyChild child = StartOnPty(TwoSquares);
    ASSERT_TRUE(WaitToSee(child, "\x1b[6n"));
    if (c.answer[0]) Type(child, c.answer);
    ASSERT_TRUE(WaitToSee(child, "<drawn>"));
    EXPECT_EQ(Finish(child), 0);
    // The probe's square is gone as soon as it is asked about: before any
    // answer, and before the screen is cleared for the game (a cleared
    // screen goes into the scrollback of some terminals).
    const size_t asked = child.seen.find("\x1b[6n");
    const size_t cleared = child.seen.find("\x1b[2J", asked);
    ASSERT_NE(cleared, std::string::npos);
    for (int width : {1, 2}) {
      TerminalRenderer terminal(80, 25);
      terminal.ambiguous_cells = width;
      terminal.Feed(child.seen.substr(0, cleared));
      for (int row = 0; row < 25; ++row) EXPECT_EQ(terminal.Row(row), "") << row;
    }
    for (int width : c.widths) {
      SCOPED_TRACE(testing::Message() << "■ " << width << " cells wide");
      TerminalRenderer terminal(80, 25);
      terminal.ambiguous_cells = width;
      terminal.Feed(child.seen);
      EXPECT_EQ(terminal.Row(0), width == 2 ? square + square : square + " " + square);
      EXPECT_EQ(terminal.Row(2), "<drawn>");
    }
  }
}

// A shell of sorts: the game runs in a process of its own, which a signal
// ends while it waits for the probe's answer; once it has ended, the shell
// notes on the terminal what is left of the input for it.
int QuitDuringTheProbe() {
  const pid_t game = fork();
  if (game == 0) {
    struct itimerval soon = {{0, 0}, {0, 100000}};
    setitimer(ITIMER_REAL, &soon, nullptr);  // SIGALRM ends it, 100 ms into the probe
    ConsoleBeginScreen();
    _exit(3);  // the signal never came
  }
  int status;
  if (waitpid(game, &status, 0) != game) return 1;
  if (write(STDOUT_FILENO, "<ended>", 7) != 7) return 1;
  struct termios raw;
  tcgetattr(STDIN_FILENO, &raw);
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  WaitForTheTest();  // the answer, if it comes late, is typed before this
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  ssize_t left = 0;
  char bytes[64];
  if (poll(&p, 1, 300) > 0) left = read(STDIN_FILENO, bytes, sizeof bytes);
  char note[32];
  const int n = snprintf(note, sizeof note, "<left:%d>", static_cast<int>(left));
  if (write(STDOUT_FILENO, note, static_cast<size_t>(n)) != n) return 1;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? 0 : 2;
}

TEST(Terminal, AnAnswerToTheProbeThatComesAfterAQuitIsNotLeftForTheShell) {
  PtyChild child = StartOnPty(QuitDuringTheProbe);
  ASSERT_TRUE(WaitToSee(child, "\x1b[6n"));
  // The game quits 100 ms into the probe; its way out waits for the
  // answer, which a slow link brings some 250 ms after the question.
  WaitToSee(child, "<ended>", 250);
  Type(child, "\x1b[1;3R");
  ASSERT_TRUE(WaitToSee(child, "<ended>"));
  GoOn(child);
  EXPECT_TRUE(WaitToSee(child, "<left:0>")) << child.seen;
  EXPECT_EQ(Finish(child), 0);
}

// The codes of the keys polled, shown on the second row once an x comes.
int PolledCodes() {
  ConsoleKeyMode(1);
  Show("<ready>");
  std::string codes = "<codes:";
  for (int k = 0; k < 4000; ++k) {
    while (ConsoleKeyWaiting()) {
      const int code = ConsoleReadKey();
      if (code != 'x') {
        codes += std::to_string(code) + " ";
        continue;
      }
      codes += ">";
      ConsolePlaceCursor(0, 1);
      ConsoleWrite(codes.data(), static_cast<int>(codes.size()));
      ConsoleSleep(1);
      return 0;
    }
    ConsoleSleep(5);
  }
  return 1;
}

TEST(Terminal, InAShiftJisLocaleATypedDoubleByteCharacterIsNoKey) {
  // A Shift_JIS locale of our own, made here (the C library ships none).
  ScratchDir dir;
  const std::string locales = dir.path() + "/locales";
  ASSERT_EQ(mkdir(locales.c_str(), 0755), 0);
  const std::string make =
      "localedef --no-warnings=ascii -f SHIFT_JIS -i ja_JP '" + locales + "/ja_JP.SJIS'";
  ASSERT_EQ(system(make.c_str()), 0) << make;
  // ケケケ ゲ ヒ, whose trail bytes are P, Q and q; the right arrow; x.
  const std::string typed = "\x83\x50\x83\x50\x83\x50\x83\x51\x83\x71\x1b[Cx";
  struct Case {
    const char* locale;
    const char* codes;  // what the keys give
  } cases[] = {
      {"ja_JP.SJIS", "224 77 "},  // the characters give nothing, the arrow goes on
      {"C", "131 80 131 80 131 80 131 81 131 113 224 77 "},  // every byte its own code
  };
  const char* const was = getenv("LC_ALL");
  const std::string lc_all = was != nullptr ? was : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    setenv("LOCPATH", locales.c_str(), 1);
    setenv("LC_ALL", c.locale, 1);
    PtyChild child = StartOnPty(PolledCodes);
    unsetenv("LOCPATH");
    if (was != nullptr)
      setenv("LC_ALL", lc_all.c_str(), 1);
    else
      unsetenv("LC_ALL");
    ASSERT_TRUE(WaitToSee(child, "<ready>"));
    Type(child, typed);
    EXPECT_TRUE(WaitToSee(child, std::string("<codes:") + c.codes + ">")) << child.seen;
    EXPECT_EQ(Finish(child), 0);
  }
}

// Ticks idled through on a terminal: with nothing coming, in one wait, not
// a wake-up a tick; a key typed meanwhile, a resize or a key already read
// end the idle where the tick under way ends. Each step's result is shown.
long Wakeups() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

int IdleTicksOnATerminal() {
  ConsoleKeyMode(1);
  ConsoleKeyWaiting();
  const long before = Wakeups();
  const int slept = ConsoleIdleTicks(10, 13);
  const long woke = Wakeups() - before;
  char line[64];
  snprintf(line, sizeof line, "<quiet:%d,%s>", slept, woke <= 3 ? "one wait" : "woke often");
  Show(line);
  Show("<type>");
  // Up to 10 s: the key, typed a moment later, ends the idle at once.
  const bool ended = ConsoleIdleTicks(10, 1000) < 1000;
  snprintf(line, sizeof line, "<key:%s,%s>", ended ? "ended" : "slept on",
           ConsoleKeyWaiting() && ConsoleReadKey() == 'a' ? "waits" : "lost");
  Show(line);
  Show("<resize>");
  const bool resize_ended = ConsoleIdleTicks(10, 1000) < 1000;
  snprintf(line, sizeof line, "<resized:%s,%s>", resize_ended ? "ended" : "slept on",
           ConsoleRepaintWanted() ? "repaint" : "none");
  Show(line);
  Show("<two>");
  for (int k = 0; k < 2000 && !ConsoleKeyWaiting(); ++k) ConsoleSleep(5);
  ConsoleReadKey();  // b; c waits, read already
  snprintf(line, sizeof line, "<read:%d>", ConsoleIdleTicks(10, 1000));
  Show(line);
  return 0;
}

// Until the child waits in the system's wait on its input (what the system
// says it is doing), up to 5 s; at once where the system will not say (no
// right to look), so that what follows is still checked, if not mid-wait.
bool WaitUntilItWaitsOnItsInput(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  const std::string ppoll = std::to_string(SYS_ppoll) + " ";
  for (int k = 0; k < 5000; ++k) {
    FILE* f = fopen(path.c_str(), "r");
    if (f == nullptr) return true;
    char doing[32] = {};
    const bool said = fgets(doing, sizeof doing, f) != nullptr;
    fclose(f);
    if (!said) return true;
    if (std::string(doing).rfind(ppoll, 0) == 0) return true;
    poll(nullptr, 0, 1);
  }
  return false;
}

TEST(Terminal, IdleTicksWaitOnceAndEndWhereAKeyOrAResizeComes) {
  PtyChild child = StartOnPty(IdleTicksOnATerminal);
  EXPECT_TRUE(WaitToSee(child, "<quiet:13,one wait>")) << child.seen;
  ASSERT_TRUE(WaitToSee(child, "<type>"));
  ASSERT_TRUE(WaitUntilItWaitsOnItsInput(child.pid));
  Type(child, "a");
  EXPECT_TRUE(WaitToSee(child, "<key:ended,waits>")) << child.seen;
  ASSERT_TRUE(WaitToSee(child, "<resize>"));
  ASSERT_TRUE(WaitUntilItWaitsOnItsInput(child.pid));
  struct winsize size = {};
  size.ws_col = 70;
  size.ws_row = 20;
  ioctl(child.master, TIOCSWINSZ, &size);
  EXPECT_TRUE(WaitToSee(child, "<resized:ended,repaint>")) << child.seen;
  ASSERT_TRUE(WaitToSee(child, "<two>"));
  Type(child, "bc");
  EXPECT_TRUE(WaitToSee(child, "<read:1>")) << child.seen;
  EXPECT_EQ(Finish(child), 0);
}

// What is there already when the ticks are to be idled through: what the
// game drew goes out before the idle, as before each tick's sleep (the test
// types a key once it has seen it); an Escape whose sequence may still come
// (its settle time runs tick by tick) and a resize whose signal came before
// the idle are met at the end of the first tick, as each tick's poll met
// them. Each would otherwise wait out the whole idle (here up to 10 s).
int IdleTicksWithSomethingAlreadyThere() {
  ConsoleKeyMode(1);
  ConsoleKeyWaiting();
  char line[64];
  ConsolePlaceCursor(0, 0);
  ConsoleWrite("<drawn>", 7);  // not sent yet
  const bool drawn_ended = ConsoleIdleTicks(10, 1000) < 1000;
  snprintf(line, sizeof line, "<drawn:%s,%s>", drawn_ended ? "ended" : "slept on",
           ConsoleKeyWaiting() && ConsoleReadKey() == 'd' ? "d" : "lost");
  Show(line);
  Show("<escape>");
  ConsoleIdleTicks(10, 1000);  // ended by the Escape typed
  ConsoleKeyWaiting();         // read: its sequence may still come
  const int escape_ticks = ConsoleIdleTicks(10, 1000);
  int key = -1;
  for (int k = 0; k < 400 && key < 0; ++k)
    if (ConsoleKeyWaiting())
      key = ConsoleReadKey();
    else
      ConsoleSleep(5);
  snprintf(line, sizeof line, "<escape:%d,%s>", escape_ticks,
           key == kKeyEscape ? "escape" : "lost");
  Show(line);
  ConsoleRepaintWanted();
  raise(SIGWINCH);  // noted by its handler before the idle
  const int resize_ticks = ConsoleIdleTicks(10, 1000);
  snprintf(line, sizeof line, "<noted:%d,%s>", resize_ticks,
           ConsoleRepaintWanted() ? "repaint" : "none");
  Show(line);
  return 0;
}

TEST(Terminal, IdleTicksSendTheDrawingAndMeetAnEscapeUnderWayOrANotedResize) {
  PtyChild child = StartOnPty(IdleTicksWithSomethingAlreadyThere);
  ASSERT_TRUE(WaitToSee(child, "<drawn>"));
  Type(child, "d");
  EXPECT_TRUE(WaitToSee(child, "<drawn:ended,d>", 15000)) << child.seen;
  ASSERT_TRUE(WaitToSee(child, "<escape>"));
  Type(child, "\x1b");
  EXPECT_TRUE(WaitToSee(child, "<escape:1,escape>", 15000)) << child.seen;
  EXPECT_TRUE(WaitToSee(child, "<noted:1,repaint>", 15000)) << child.seen;
  EXPECT_EQ(Finish(child), 0);
}

}  // namespace
