// The POSIX terminal back end: standard output and standard input of the
// process, through the terminal encoder and the key decoder.
//
// Output goes out with write(2). Line input is read a buffer at a time, as
// the C library would. Key polling puts the terminal in a raw mode (no echo,
// no line buffering) until it is turned off, which discards keys not yet
// read; the terminal's own mode comes back on every way out of the process:
// a normal end, exit, the terminating signals, a crash (restored, then the
// signal ends the process as it would have) and a stop (restored; raw again
// on continuing).
#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/console_backend.h"
#include "platform/encoder.h"
#include "platform/key_decoder.h"

namespace {

TerminalOutput screen;      // the encoder bound to standard output
bool screen_ready = false;  // whether screen was prepared

void WriteAll(const char* bytes, int count) {
  while (count > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write: the game goes on unseen
    bytes += n;
    count -= static_cast<int>(n);
  }
}

bool CodesetIsSjis() {
  const char* codeset = nl_langinfo(CODESET);
  const char* sjis_names[] = {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"};
  for (const char* name : sjis_names)
    if (strcasecmp(codeset, name) == 0) return true;
  return false;
}

TerminalOutput& Screen() {
  if (!screen_ready) {
    screen_ready = true;
    setlocale(LC_CTYPE, "");
    int width = 80;
    int rows = 1 << 30;  // not a terminal: rows only ever go on
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
      width = size.ws_col;
      if (size.ws_row > 0) rows = size.ws_row;
    }
    TerminalOutputInit(&screen, WriteAll, width, rows, CodesetIsSjis() ? 1 : 0);
  }
  return screen;
}

void TerminalWrite(const char* bytes, int count) { TerminalOutputText(&Screen(), bytes, count); }
void TerminalPlace(int column, int row) { TerminalOutputPlace(&Screen(), column, row); }
void TerminalBeginScreen() { TerminalOutputClear(&Screen()); }

void TerminalSleep(int ms) {
  if (ms <= 0) return;
  struct timespec wait = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

// Line-buffered standard input, read a buffer at a time as the C library
// would; once it has ended, every read returns -1 at once.
char input_buffer[512];  // bytes read and not yet delivered
int input_length = 0;    // bytes in input_buffer
int input_next = 0;      // next byte to deliver
bool input_ended = false;

int TerminalReadChar() {
  while (input_next >= input_length) {
    if (input_ended) return -1;
    ssize_t n = read(STDIN_FILENO, input_buffer, sizeof input_buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      input_ended = true;
      return -1;
    }
    input_length = static_cast<int>(n);
    input_next = 0;
    struct termios mode;
    if (tcgetattr(STDIN_FILENO, &mode) == 0 && (mode.c_lflag & ECHO) && isatty(STDOUT_FILENO))
      TerminalOutputEcho(&Screen(), input_buffer, input_length);
  }
  return static_cast<unsigned char>(input_buffer[input_next++]);
}

// Key polling. While it is in use the terminal gives bytes at once and
// echoes nothing; its own mode comes back on every way out.
//
// The state the handlers rely on is set before the terminal's mode changes,
// with the handled signals blocked across the change, so that no signal sees
// the terminal raw while the flags say otherwise.

struct termios own_mode;               // the terminal's mode before key polling
struct termios raw_mode;               // own_mode without line buffering and echo
volatile sig_atomic_t raw_wanted = 0;  // key polling is in use
volatile sig_atomic_t raw_set = 0;     // the terminal may be in the raw mode now
volatile sig_atomic_t stopping = 0;    // the stop handler is stopping the process
bool handlers_installed = false;
KeyDecoder keys;                   // bytes read and not yet delivered as codes
int64_t escape_since_ms = -1;      // when an unfinished escape began to wait
constexpr int kEscapeWaitMs = 30;  // how long an Escape waits for its sequence

const int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                              SIGABRT, SIGBUS,  SIGFPE, SIGILL};

// The signals whose handlers touch the terminal's mode.
sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

// Both are called with the handled signals blocked, or from a handler.
void RestoreOwnMode() {
  if (raw_set) {
    tcsetattr(STDIN_FILENO, TCSANOW, &own_mode);
    raw_set = 0;
  }
}

void SetRawMode() {
  if (raw_set) return;
  raw_set = 1;  // before the change: a handler then restores either way
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) != 0) raw_set = 0;
}

void RestoreAtExit() {
  sigset_t handled = HandledSignals(), before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  raw_wanted = 0;
  RestoreOwnMode();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = HandledSignals();  // no other handler runs inside this one
  sigaction(sig, &action, nullptr);
}

void EndBySignal(int sig) {
  RestoreOwnMode();
  SetHandler(sig, SIG_DFL);
  raise(sig);  // delivered, by default, once this handler returns
}

// A stop: the terminal's own mode while stopped, raw again on continuing. A
// second stop that comes while this one is handled either waits for the
// handler's end (it is blocked here) or, in the moment the process stops,
// meets the default action with the terminal already in its own mode.
void StopBySignal(int) {
  int saved_errno = errno;
  stopping = 1;
  RestoreOwnMode();
  SetHandler(SIGTSTP, SIG_DFL);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // the stop itself, until continued
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  SetHandler(SIGTSTP, StopBySignal);
  stopping = 0;
  if (raw_wanted) SetRawMode();
  errno = saved_errno;
}

// A continue after a stop that did not pass through StopBySignal (SIGSTOP).
void ContinueBySignal(int) {
  int saved_errno = errno;
  if (raw_wanted && !stopping) SetRawMode();
  errno = saved_errno;
}

void InstallHandlers() {
  if (handlers_installed) return;
  handlers_installed = true;
  atexit(RestoreAtExit);
  for (int sig : kEndingSignals) {  // a signal ignored by whoever started us stays ignored
    struct sigaction before;
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    SetHandler(sig, EndBySignal);
  }
  SetHandler(SIGTSTP, StopBySignal);
  SetHandler(SIGCONT, ContinueBySignal);
}

void TerminalKeyMode(int on) {
  sigset_t handled = HandledSignals(), before;
  if (on) {
    if (raw_wanted) return;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &own_mode) != 0) return;
    raw_mode = own_mode;
    raw_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw_mode.c_cc[VMIN] = 1;
    raw_mode.c_cc[VTIME] = 0;
    sigprocmask(SIG_BLOCK, &handled, &before);
    InstallHandlers();
    raw_wanted = 1;
    SetRawMode();
    sigprocmask(SIG_SETMASK, &before, nullptr);
  } else {
    sigprocmask(SIG_BLOCK, &handled, &before);
    // Keys typed for the polling do not carry over to line-buffered reads.
    if (raw_wanted) tcflush(STDIN_FILENO, TCIFLUSH);
    raw_wanted = 0;
    RestoreOwnMode();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    KeyDecoderReset(&keys);
    escape_since_ms = -1;
  }
}

int64_t MonotonicMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool keys_ended = false;  // standard input has ended

// Reads what standard input holds, waiting at most timeout_ms (-1: until
// something comes); false when nothing came.
bool FillKeys(int timeout_ms) {
  if (keys_ended) return false;
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  int ready = poll(&p, 1, timeout_ms);
  if (ready < 0 && errno == EINTR) return false;
  if (ready <= 0) return false;
  unsigned char bytes[64];
  ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n <= 0) {
    if (n == 0 || errno != EINTR) keys_ended = true;
    return false;
  }
  KeyDecoderFeed(&keys, bytes, static_cast<int>(n));
  return true;
}

// An Escape whose sequence did not follow in time stands for itself.
void SettleEscape() {
  if (keys.pending_count == 0) {
    escape_since_ms = -1;
    return;
  }
  int64_t now = MonotonicMs();
  if (escape_since_ms < 0) escape_since_ms = now;
  if (now - escape_since_ms >= kEscapeWaitMs || keys_ended) {
    KeyDecoderSettle(&keys);
    escape_since_ms = -1;
  }
}

int TerminalKeyWaiting() {
  if (!raw_wanted) TerminalKeyMode(1);
  while (FillKeys(0)) {
  }
  SettleEscape();
  return keys.count > 0 ? 1 : 0;
}

int TerminalReadKey() {
  if (!raw_wanted) TerminalKeyMode(1);
  for (;;) {
    int code;
    if (KeyDecoderPop(&keys, &code)) return code;
    if (keys_ended && keys.pending_count == 0) return -1;
    if (!FillKeys(keys.pending_count > 0 ? kEscapeWaitMs : -1)) {
      if (keys.pending_count > 0) {
        KeyDecoderSettle(&keys);
        escape_since_ms = -1;
      } else if (keys_ended) {
        return -1;
      }
    }
  }
}

int64_t TerminalNow() { return static_cast<int64_t>(time(nullptr)); }

const ConsoleBackend terminal_backend = {TerminalWrite,      TerminalPlace,    TerminalBeginScreen,
                                         TerminalSleep,      TerminalReadChar, TerminalKeyMode,
                                         TerminalKeyWaiting, TerminalReadKey,  TerminalNow};
}  // namespace

const ConsoleBackend& PlatformConsoleBackend() { return terminal_backend; }
