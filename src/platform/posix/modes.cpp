// The POSIX terminal back end's modes and signals.
//
// When standard input and output are both a terminal, the program owns it
// from its first call: the terminal echoes nothing and edits no line of its
// own (Ctrl-C, Ctrl-Z and Ctrl-\ keep their meaning). Key polling puts an
// input terminal in that mode too, while it is on.
//
// The terminal's own mode comes back on every way out of the process: a
// normal end, exit, the terminating signals, a crash (restored, then the
// signal ends the process as it would have) and a stop (restored; the
// program's mode again on continuing). On the way out, what the game wrote
// last goes out, the cursor goes to the start of the row below everything
// drawn and shows, and input typed ahead is dropped, so that none of it
// reaches the shell.
#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/terminal.h"

namespace terminal {

TerminalOutput screen;
bool output_is_terminal = false;
bool input_is_terminal = false;
bool owned = false;

namespace {

// The state the signal handlers rely on. It is set before the terminal's
// mode changes, with the handled signals blocked across the change, so that
// no signal sees the terminal in the program's mode while the flags say
// otherwise.
bool started = false;                    // whether Start ran
struct termios own_mode;                 // the terminal's mode as the program found it
struct termios program_mode;             // own_mode without line editing and echo
volatile sig_atomic_t raw_wanted = 0;    // the program's mode is wanted (owned, or key polling)
volatile sig_atomic_t raw_set = 0;       // the terminal may be in the program's mode now
volatile sig_atomic_t resized = 0;       // the terminal's size changed since it was last read
volatile sig_atomic_t continued = 0;     // the process continued after a stop
volatile sig_atomic_t cursor_shown = 1;  // the terminal shows its cursor
bool repaint_due = false;                // a standing picture should be drawn again

const int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                              SIGABRT, SIGBUS,  SIGFPE, SIGILL};

void WriteAll(const char* bytes, int count) {
  while (count > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write: the game goes on unseen
    bytes += n;
    count -= static_cast<int>(n);
  }
}

// The signals whose handlers touch the terminal, and SIGTTOU: a mode change
// made while the shell already has the terminal back (a stop, a quit) then
// goes through instead of stopping the process halfway.
sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTTOU);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

// Both are called with the handled signals blocked, or from a handler.
void RestoreOwnMode() {
  if (raw_set) {
    tcsetattr(STDIN_FILENO, TCSANOW, &own_mode);
    raw_set = 0;
  }
}

void SetProgramMode() {
  if (raw_set) return;
  raw_set = 1;  // before the change: a handler then restores either way
  if (tcsetattr(STDIN_FILENO, TCSANOW, &program_mode) != 0) raw_set = 0;
}

// Writes straight to the terminal, as a handler may.
void WriteNow(const char* bytes, int count) {
  if (count > 0 && write(STDOUT_FILENO, bytes, static_cast<size_t>(count)) < 0) {
    // nothing more can be done on the way out
  }
}

const char kShowCursor[] = "\x1b[?25h";
const char kHideCursor[] = "\x1b[?25l";

// Gives the terminal back as the player had it, from exit or a handler: on
// the way out what the game wrote last, then the cursor shown at the start
// of the row below the picture, and the terminal's own mode. (A stop leaves
// what the game wrote for the continue: the game may be in the middle of
// adding to it.)
void GiveTerminalBack(bool last) {
  if (started && last) {
    int pending = screen.length;
    screen.length = 0;
    WriteAll(screen.out, pending);
  }
  if (started && output_is_terminal) {
    char end[32];
    WriteNow(end, TerminalOutputEndBytes(&screen, end));
    if (!cursor_shown) WriteNow(kShowCursor, 6);
  }
  RestoreOwnMode();
}

// The way out: the terminal given back, and nothing typed ahead left for
// the shell.
void LeaveTerminal() {
  GiveTerminalBack(true);
  if (input_is_terminal) tcflush(STDIN_FILENO, TCIFLUSH);
}

void LeaveAtExit() {
  sigset_t handled = HandledSignals(), before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  raw_wanted = 0;
  LeaveTerminal();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = HandledSignals();  // no other handler runs inside this one
  sigaction(sig, &action, nullptr);
}

void EndBySignal(int sig) {
  LeaveTerminal();
  SetHandler(sig, SIG_DFL);
  raise(sig);  // delivered, by default, once this handler returns
}

// A stop: the terminal's own mode while stopped, the program's again on
// continuing. A second stop that comes while this one is handled either
// waits for the handler's end (it is blocked here) or, in the moment the
// process stops, meets the default action with the terminal already in its
// own mode. The SIGCONT that ends the stop is blocked here too: its handler
// runs once this one has returned. (In an orphaned process group the stop
// does not happen, and no SIGCONT comes.)
void StopBySignal(int) {
  int saved_errno = errno;
  GiveTerminalBack(false);
  SetHandler(SIGTSTP, SIG_DFL);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // the stop itself, until continued
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  SetHandler(SIGTSTP, StopBySignal);
  continued = 1;
  if (raw_wanted) SetProgramMode();
  if (!cursor_shown) WriteNow(kHideCursor, 6);
  errno = saved_errno;
}

void NoteResize(int) { resized = 1; }

// A continue, after a stop through StopBySignal or a SIGSTOP.
void ContinueBySignal(int) {
  int saved_errno = errno;
  if (raw_wanted) SetProgramMode();
  continued = 1;
  errno = saved_errno;
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  atexit(LeaveAtExit);
  for (int sig : kEndingSignals) {  // a signal ignored by whoever started us stays ignored
    struct sigaction before;
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    SetHandler(sig, EndBySignal);
  }
  SetHandler(SIGTSTP, StopBySignal);
  SetHandler(SIGCONT, ContinueBySignal);
  SetHandler(SIGWINCH, NoteResize);
}

bool CodesetIsSjis() {
  const char* codeset = nl_langinfo(CODESET);
  const char* sjis_names[] = {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"};
  for (const char* name : sjis_names)
    if (strcasecmp(codeset, name) == 0) return true;
  return false;
}

// The output terminal's size; 80 columns and endless rows when it is none.
void ReadSize(int* width, int* rows) {
  *width = 80;
  *rows = 1 << 30;  // not a terminal: rows only ever go on
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    *width = size.ws_col;
    if (size.ws_row > 0) *rows = size.ws_row;
  }
}

// What the handlers noted, taken up outside them: a new size goes to the
// encoder (it wraps at the new width), and a standing picture is due to be
// drawn again. After a stop the shell has written where it liked: the
// terminal's cursor is anywhere (the shell's last line ended at the start
// of a row), and the pauses start anew.
void TakeNotes() {
  if (resized) {
    resized = 0;
    int width, rows;
    ReadSize(&width, &rows);
    CursorResize(&screen.cursor, width, rows);
    TerminalOutputLoseCursor(&screen);  // a terminal may move it as it resizes
    repaint_due = true;
  }
  if (continued) {
    continued = 0;
    screen.cursor.column = 0;
    TerminalOutputLoseCursor(&screen);
    RestartPacing();
    repaint_due = true;
  }
}

}  // namespace

void Start() {
  if (started) {
    TakeNotes();
    return;
  }
  started = true;
  setlocale(LC_CTYPE, "");
  output_is_terminal = isatty(STDOUT_FILENO) == 1;
  input_is_terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &own_mode) == 0;
  int width, rows;
  ReadSize(&width, &rows);
  TerminalOutputInit(&screen, WriteAll, width, rows, CodesetIsSjis() ? 1 : 0);
  // The handlers and the way out, whatever the output is: what the game
  // wrote last goes out however the process ends.
  sigset_t handled = HandledSignals(), before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  InstallHandlers();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  ShowCursor(false);  // hidden while the program draws (on a terminal)
  if (!input_is_terminal) return;
  program_mode = own_mode;
  program_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  program_mode.c_cc[VMIN] = 1;
  program_mode.c_cc[VTIME] = 0;
  owned = output_is_terminal;
  if (owned) WantProgramMode(true);
}

void StartDrawing() {
  Start();
  ShowCursor(false);
}

void Flush() {
  if (started) TerminalOutputFlush(&screen);
}

void ShowCursor(bool show) {
  if (!output_is_terminal || (cursor_shown != 0) == show) return;
  cursor_shown = show ? 1 : 0;
  TerminalOutputRaw(&screen, show ? kShowCursor : kHideCursor, 6);
}

void WantProgramMode(bool want) {
  sigset_t handled = HandledSignals(), before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  raw_wanted = want ? 1 : 0;
  if (want)
    SetProgramMode();
  else
    RestoreOwnMode();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool TakeRepaintDue() {
  Start();
  bool due = repaint_due;
  repaint_due = false;
  return due;
}

}  // namespace terminal
