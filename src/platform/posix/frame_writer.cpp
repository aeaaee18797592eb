// The POSIX terminal back end's frame writer: the encoder bound to standard
// output, and the way out of each frame.
//
// What is sent to the terminal goes out one frame at a time, each write with
// the handled signals held back: a handler that runs between two writes
// knows how much of the frame went out, sends only the rest and then what
// the last frame's end calls for, and reads nothing else the program may be
// changing. A write to standard output that fails ends the program with one
// line on standard error and status 1 (a closed pipe ends it by its signal).
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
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
bool dumb_terminal = false;

namespace {

TerminalPicture picture;                  // the picture a terminal is kept in
bool bound = false;                       // the encoder is bound to standard output
volatile sig_atomic_t output_failed = 0;  // a write to standard output failed
bool exiting = false;                     // the way out at exit runs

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
  while (frame_sent < frame_length) {
    HeldSignals held;
    HoldSignals(&held);
    ssize_t n =
        write(STDOUT_FILENO, bytes + frame_sent, static_cast<size_t>(frame_length - frame_sent));
    int error = errno;
    if (n > 0) frame_sent = frame_sent + static_cast<int>(n);
    ReleaseSignals(&held);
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

}  // namespace

bool OpenOutput() {
  const bool output_closed = fcntl(STDOUT_FILENO, F_GETFD) < 0 && errno == EBADF;
  if (output_closed) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0 && null != STDOUT_FILENO) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
  }
  // An unset TERM is no word: most terminals that leave it unset move the
  // cursor as any other.
  const char* term = getenv("TERM");
  const bool says_dumb = term != nullptr && strcmp(term, "dumb") == 0;
  const bool terminal = !output_closed && isatty(STDOUT_FILENO) == 1;
  output_is_terminal = terminal && !says_dumb;
  dumb_terminal = terminal && says_dumb;
  return output_closed;
}

void ReadSize(int* width, int* rows) {
  *width = 80;
  *rows = 1 << 30;  // not a terminal: rows only ever go on
  struct winsize size;
  if (output_is_terminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    *width = size.ws_col;
    if (size.ws_row > 0) *rows = size.ws_row;
  }
}

void ReadOutputProcessing() {
  struct termios mode;
  screen.line_feed_returns = output_is_terminal && tcgetattr(STDOUT_FILENO, &mode) == 0 &&
                                     (mode.c_oflag & OPOST) != 0 && (mode.c_oflag & ONLCR) != 0
                                 ? 1
                                 : 0;
}

void BindEncoder(int width, int rows, int sjis_terminal) {
  TerminalOutputInit(&screen, WriteFrame, width, rows, sjis_terminal);
  if (output_is_terminal) TerminalOutputKeep(&screen, &picture);
  ReadOutputProcessing();
  bound = true;
  ShowCursor(false);
}

void OutputFailed(int error) {
  output_failed = 1;
  fprintf(stderr, "%s: cannot write to standard output: %s\n", program_invocation_short_name,
          strerror(error));
  if (!exiting) exit(1);
}

void Flush() {
  if (bound) TerminalOutputFlush(&screen);
}

void ShowCursor(bool show) {
  if (output_is_terminal) TerminalOutputShowCursor(&screen, show ? 1 : 0);
}

void SendWayOut() {
  int slot = current;
  if (writing) {
    slot = writing_slot;
    WriteNow(screen.out.bytes + frame_sent, frame_length - frame_sent);
    frame_sent = frame_length;
  }
  if (bound && output_is_terminal) {
    WriteNow(way_out[slot], way_out_length[slot]);
    if (!cursor_shown[slot]) WriteNow(kShowCursor, 6);
  }
}

void FlushAtExit() {
  exiting = true;
  if (bound && !output_failed) {
    if (output_is_terminal) TerminalOutputShowCursor(&screen, 1);
    TerminalOutputFlush(&screen);
  }
}

}  // namespace terminal
