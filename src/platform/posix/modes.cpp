// The POSIX terminal back end's modes and signals.
//
// When standard input and output are both a terminal, the program owns it
// from its first call: the terminal echoes nothing, edits no line of its own
// and holds no output for Ctrl-S (Ctrl-C, Ctrl-Z and Ctrl-\ keep their
// meaning). Key polling puts an input terminal in that mode too, while it is
// on. A program started in the background waits, stopped, until it is in
// the foreground before it takes the terminal.
//
// The terminal's own mode comes back on every way out of the process: a
// normal end, exit, every signal that ends a process (restored, then the
// signal ends the process as it would have), a crash, and a stop (restored;
// the program's mode again on continuing, whatever the shell did to the
// terminal meanwhile). A signal ignored by whoever started the program stays
// ignored. On the way out, what the game drew last goes out, the cursor
// goes to the start of the row below everything drawn and shows, and input
// typed ahead is dropped, so that none of it reaches the shell.
//
// What is sent to the terminal goes out one frame at a time, each write with
// the handled signals held back: a handler that runs between two writes
// knows how much of the frame went out, sends only the rest and then what
// the last frame's end calls for, and reads nothing else the program may be
// changing. A write to standard output that fails ends the program with one
// line on standard error and status 1 (a closed pipe ends it by its signal).
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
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

TerminalPicture picture;  // the picture a terminal is kept in

// The state the signal handlers rely on. It is set before the terminal's
// mode changes, with the handled signals blocked across the change, so that
// no signal sees the terminal in the program's mode while the flags say
// otherwise.
bool started = false;                     // whether Start ran
struct termios own_mode;                  // the terminal's mode as the program found it
struct termios program_mode;              // own_mode without line editing, echo and flow control
volatile sig_atomic_t raw_wanted = 0;     // the program's mode is wanted (owned, or key polling)
volatile sig_atomic_t raw_set = 0;        // the terminal may be in the program's mode now
volatile sig_atomic_t resized = 0;        // the terminal's size changed since it was last read
volatile sig_atomic_t continued = 0;      // the process continued after a stop
volatile sig_atomic_t output_failed = 0;  // a write to standard output failed
bool exiting = false;                     // the way out at exit runs
bool repaint_due = false;                 // a standing picture should be drawn again

// The frame being written (screen.out.bytes), for a handler: its length and how
// much of it went out. And for each of two slots, what the end of a frame
// calls for on the way out (as TerminalOutputEndBytes gives it) and whether
// the terminal shows its cursor then; `current` is the slot of the last
// frame written whole, `writing_slot` that of the frame being written.
volatile sig_atomic_t writing = 0;
volatile sig_atomic_t frame_length = 0;
volatile sig_atomic_t frame_sent = 0;
char way_out[2][32];
volatile sig_atomic_t way_out_length[2] = {0, 0};
volatile sig_atomic_t cursor_shown[2] = {1, 1};
volatile sig_atomic_t current = 0;
volatile sig_atomic_t writing_slot = 0;

// The signals whose default is to end the process. Each is handled, unless
// whoever started the program ignores it.
const int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGSEGV, SIGABRT,
                              SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,   SIGSYS,  SIGPIPE,
                              SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
                              SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};

bool IsEnding(int sig) {
  for (int s : kEndingSignals)
    if (s == sig) return true;
  return sig >= SIGRTMIN && sig <= SIGRTMAX;
}

// The signals whose handlers touch the terminal, and SIGTTOU: a mode change
// made while the shell already has the terminal back (a stop, a quit) then
// goes through instead of stopping the process halfway.
sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTTOU);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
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

// A write of standard output failed: one line on standard error, and the
// end of the program (whose way out then writes nothing more).
void OutputFailed(int error) {
  output_failed = 1;
  fprintf(stderr, "%s: cannot write to standard output: %s\n", program_invocation_short_name,
          strerror(error));
  if (!exiting) exit(1);
}

// The encoder's sink: one frame, the handled signals held back across each
// write, so that a handler knows how much of it went out.
void WriteFrame(const char* bytes, int count) {
  if (output_failed || count <= 0) return;
  const int slot = 1 - current;
  way_out_length[slot] = output_is_terminal ? TerminalOutputEndBytes(&screen, way_out[slot]) : 0;
  cursor_shown[slot] = screen.cursor_visible;
  writing_slot = slot;
  frame_length = count;
  frame_sent = 0;
  writing = 1;
  sigset_t handled = HandledSignals(), before;
  while (frame_sent < frame_length) {
    sigprocmask(SIG_BLOCK, &handled, &before);
    ssize_t n =
        write(STDOUT_FILENO, bytes + frame_sent, static_cast<size_t>(frame_length - frame_sent));
    int error = errno;
    if (n > 0) frame_sent = frame_sent + static_cast<int>(n);
    sigprocmask(SIG_SETMASK, &before, nullptr);  // a signal held back comes now
    if (n > 0) continue;
    if (n < 0 && error == EINTR) continue;
    if (n < 0 && error == EAGAIN) {  // someone made it non-blocking: wait for room
      struct pollfd p = {STDOUT_FILENO, POLLOUT, 0};
      poll(&p, 1, 1000);
      continue;
    }
    writing = 0;
    OutputFailed(n == 0 ? EIO : error);
    return;
  }
  current = slot;
  writing = 0;
}

// Writes straight to the terminal, as a handler may.
void WriteNow(const char* bytes, int count) {
  if (output_failed || count <= 0) return;
  while (count > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nothing more can be done on the way out
    bytes += n;
    count -= static_cast<int>(n);
  }
}

const char kShowCursor[] = "\x1b[?25h";
const char kHideCursor[] = "\x1b[?25l";

// Gives the terminal back as the player had it, from a handler: the rest of
// a frame that was going out when the signal came, then the cursor shown at
// the start of the row below the picture, and the terminal's own mode.
void GiveTerminalBack() {
  int slot = current;
  if (writing) {
    slot = writing_slot;
    WriteNow(screen.out.bytes + frame_sent, frame_length - frame_sent);
    frame_sent = frame_length;
  }
  if (started && output_is_terminal) {
    WriteNow(way_out[slot], way_out_length[slot]);
    if (!cursor_shown[slot]) WriteNow(kShowCursor, 6);
  }
  RestoreOwnMode();
}

// The way out from a handler: the terminal given back, and nothing typed
// ahead left for the shell.
void LeaveTerminal() {
  GiveTerminalBack();
  if (input_is_terminal) tcflush(STDIN_FILENO, TCIFLUSH);
}

// The way out at exit: what the game drew goes out first.
void LeaveAtExit() {
  sigset_t handled = HandledSignals(), before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  raw_wanted = 0;
  exiting = true;
  if (started && !output_failed) {
    if (output_is_terminal) TerminalOutputShowCursor(&screen, 1);
    TerminalOutputFlush(&screen);
  }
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

// Takes the program's mode again after a continue, whatever the flags say:
// a shell may have put the terminal in its own mode meanwhile.
void RetakeProgramMode() {
  if (!raw_wanted) return;
  raw_set = 0;
  SetProgramMode();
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
  GiveTerminalBack();
  SetHandler(SIGTSTP, SIG_DFL);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // the stop itself, until continued
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  SetHandler(SIGTSTP, StopBySignal);
  continued = 1;
  if (!input_is_terminal || tcgetpgrp(STDIN_FILENO) == getpgrp()) RetakeProgramMode();
  errno = saved_errno;
}

void NoteResize(int) { resized = 1; }

// A continue, after a stop through StopBySignal or a SIGSTOP. In the
// background (a shell's bg) the program's mode waits for the foreground.
void ContinueBySignal(int) {
  int saved_errno = errno;
  if (!input_is_terminal || tcgetpgrp(STDIN_FILENO) == getpgrp()) RetakeProgramMode();
  continued = 1;
  errno = saved_errno;
}

bool Ignored(int sig) {
  struct sigaction before;
  return sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN;
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  atexit(LeaveAtExit);
  for (int sig = 1; sig < NSIG; ++sig)
    if (IsEnding(sig) && !Ignored(sig)) SetHandler(sig, EndBySignal);
  if (!Ignored(SIGTSTP)) SetHandler(SIGTSTP, StopBySignal);
  SetHandler(SIGCONT, ContinueBySignal);
  SetHandler(SIGWINCH, NoteResize);
}

// A program started in the background waits, stopped by the terminal's own
// signal, until the shell brings it to the foreground. (When that signal is
// ignored or cannot stop it, as in an orphaned process group, it goes on.)
void WaitForTheForeground(int fd) {
  if (Ignored(SIGTTIN)) return;
  while (tcgetpgrp(fd) != getpgrp()) {
    continued = 0;
    kill(-getpgrp(), SIGTTIN);
    if (!continued) return;
  }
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
// terminal's cursor is anywhere, a kept picture is drawn again whole at the
// next flush (flowing, the shell's last line ended at the start of a row),
// and the pauses start anew.
void TakeNotes() {
  if (resized) {
    resized = 0;
    int width, rows;
    ReadSize(&width, &rows);
    TerminalOutputResize(&screen, width, rows);
    repaint_due = true;
  }
  if (continued) {
    continued = 0;
    if (input_is_terminal) {  // continued in the background: the foreground first
      WaitForTheForeground(STDIN_FILENO);
      sigset_t handled = HandledSignals(), before;
      sigprocmask(SIG_BLOCK, &handled, &before);
      RetakeProgramMode();
      sigprocmask(SIG_SETMASK, &before, nullptr);
    }
    if (!screen.kept) screen.cursor.column = 0;
    TerminalOutputLoseCursor(&screen);
    // While stopped the program was not in the foreground, so a resize then
    // went to the shell alone: the size is read again.
    int width, rows;
    ReadSize(&width, &rows);
    if (width != screen.cursor.width || rows != screen.cursor.rows)
      TerminalOutputResize(&screen, width, rows);
    screen.cursor_visible = 1;  // the way out showed it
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
  // A closed standard output stays closed for the program's writes, which
  // then fail, but no file the program opens takes its place.
  const bool output_closed = fcntl(STDOUT_FILENO, F_GETFD) < 0 && errno == EBADF;
  if (output_closed) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0 && null != STDOUT_FILENO) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
  }
  output_is_terminal = !output_closed && isatty(STDOUT_FILENO) == 1;
  input_is_terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &own_mode) == 0;
  // The handlers and the way out, whatever the output is: what the game
  // wrote last goes out however the process ends.
  sigset_t handled = HandledSignals(), before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  InstallHandlers();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (output_closed) OutputFailed(EBADF);
  if (input_is_terminal) {
    WaitForTheForeground(STDIN_FILENO);
    tcgetattr(STDIN_FILENO, &own_mode);  // as the shell left it for the foreground
  } else if (output_is_terminal) {
    WaitForTheForeground(STDOUT_FILENO);
  }
  int width, rows;
  ReadSize(&width, &rows);
  TerminalOutputInit(&screen, WriteFrame, width, rows, CodesetIsSjis() ? 1 : 0);
  if (output_is_terminal) TerminalOutputKeep(&screen, &picture);
  ShowCursor(false);  // hidden while the program draws (on a terminal)
  if (!input_is_terminal) return;
  program_mode = own_mode;
  program_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  program_mode.c_iflag &= static_cast<tcflag_t>(~IXON);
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
  if (output_is_terminal) TerminalOutputShowCursor(&screen, show ? 1 : 0);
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
