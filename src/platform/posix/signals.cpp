// The POSIX terminal back end's signals and job control.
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
// The handlers only give the terminal back, take the program's mode again,
// or note what happened (a new size, a continue): the notes are taken up
// outside them (TakeNotes). No handler runs inside another.
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/posix/terminal.h"

namespace terminal {

namespace {

volatile sig_atomic_t resized = 0;    // the terminal's size changed since it was last read
volatile sig_atomic_t continued = 0;  // the process continued after a stop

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

// The terminal given back as the player had it.
void GiveTerminalBack() {
  SendWayOut();
  RestoreOwnMode();
}

// The way out from a handler or at exit: the terminal given back, a
// question of the probe still unanswered waited out first (in the
// program's mode, so that its answer can be read), and nothing typed ahead
// left for the shell.
void LeaveTerminal() {
  SendWayOut();
  WaitOutTheQuestion();
  RestoreOwnMode();
  DropTypeAhead();
}

// The way out at exit: what the game drew goes out first.
void LeaveAtExit() {
  HeldSignals held;
  HoldSignals(&held);
  ForgetProgramMode();
  FlushAtExit();
  LeaveTerminal();
  ReleaseSignals(&held);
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
  RetakeProgramModeInTheForeground();
  errno = saved_errno;
}

void NoteResize(int) { resized = 1; }

// A continue, after a stop through StopBySignal or a SIGSTOP. In the
// background (a shell's bg) the program's mode waits for the foreground.
void ContinueBySignal(int) {
  int saved_errno = errno;
  RetakeProgramModeInTheForeground();
  continued = 1;
  errno = saved_errno;
}

bool Ignored(int sig) {
  struct sigaction before;
  return sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN;
}

}  // namespace

void HoldSignals(HeldSignals* held) {
  sigset_t handled = HandledSignals();
  sigprocmask(SIG_BLOCK, &handled, &held->before);
}

void ReleaseSignals(const HeldSignals* held) {
  sigprocmask(SIG_SETMASK, &held->before, nullptr);  // a signal held back comes now
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  HeldSignals held;
  HoldSignals(&held);
  atexit(LeaveAtExit);
  for (int sig = 1; sig < NSIG; ++sig)
    if (IsEnding(sig) && !Ignored(sig)) SetHandler(sig, EndBySignal);
  if (!Ignored(SIGTSTP)) SetHandler(SIGTSTP, StopBySignal);
  SetHandler(SIGCONT, ContinueBySignal);
  SetHandler(SIGWINCH, NoteResize);
  ReleaseSignals(&held);
}

// The terminal's own signal stops the program until it is continued. (When
// that signal is ignored or cannot stop it, as in an orphaned process
// group, it goes on.)
void WaitForTheForeground(int fd) {
  if (Ignored(SIGTTIN)) return;
  while (tcgetpgrp(fd) != getpgrp()) {
    continued = 0;
    kill(-getpgrp(), SIGTTIN);
    if (!continued) return;
  }
}

bool NotesWaiting() { return resized || continued; }

bool TakeResizeNote() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool TakeContinueNote() {
  if (!continued) return false;
  continued = 0;
  return true;
}

}  // namespace terminal
