// The POSIX terminal back end's modes: the terminal's own, as the program
// found it, and the program's.
//
// When standard input and output are both a terminal, the program owns it
// from its set-up: the terminal echoes nothing, edits no line of its own and
// holds no output for Ctrl-S (Ctrl-C, Ctrl-Z and Ctrl-\ keep their meaning).
// Key polling puts an input terminal in that mode too, while it is on.
//
// The flags the signal handlers rely on are set before the terminal's mode
// changes, with the handled signals held across the change, so that no
// signal sees the terminal in the program's mode while the flags say
// otherwise.
#include <termios.h>
#include <unistd.h>

#include "platform/posix/terminal.h"

namespace terminal {

namespace {

struct termios own_mode;               // the terminal's mode as the program found it
struct termios program_mode;           // own_mode without line editing, echo and flow control
volatile sig_atomic_t raw_wanted = 0;  // the program's mode is wanted (owned, or key polling)
volatile sig_atomic_t raw_set = 0;     // the terminal may be in the program's mode now

void SetProgramMode() {
  if (raw_set) return;
  raw_set = 1;  // before the change: a handler then restores either way
  if (tcsetattr(STDIN_FILENO, TCSANOW, &program_mode) != 0) raw_set = 0;
}

}  // namespace

bool ReadOwnMode() { return isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &own_mode) == 0; }

void MakeProgramMode() {
  program_mode = own_mode;
  program_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  program_mode.c_iflag &= static_cast<tcflag_t>(~IXON);
  program_mode.c_cc[VMIN] = 1;
  program_mode.c_cc[VTIME] = 0;
}

void WantProgramMode(bool want) {
  HeldSignals held;
  HoldSignals(&held);
  raw_wanted = want ? 1 : 0;
  if (want)
    SetProgramMode();
  else
    RestoreOwnMode();
  ReleaseSignals(&held);
}

void RestoreOwnMode() {
  if (raw_set) {
    tcsetattr(STDIN_FILENO, TCSANOW, &own_mode);
    raw_set = 0;
  }
}

// Whatever the flags say: a shell may have put the terminal in its own mode
// meanwhile.
void RetakeProgramMode() {
  if (!raw_wanted) return;
  raw_set = 0;
  SetProgramMode();
}

void RetakeProgramModeInTheForeground() {
  if (!input_is_terminal || tcgetpgrp(STDIN_FILENO) == getpgrp()) RetakeProgramMode();
}

void ForgetProgramMode() { raw_wanted = 0; }

void DropTypeAhead() {
  if (input_is_terminal) tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace terminal
