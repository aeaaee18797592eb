// The POSIX terminal back end's key polling: what standard input sends,
// read without waiting and turned into key codes by the key decoder. An
// Escape that nothing follows within the settle time stands for itself; up
// to then the bytes of a sequence may come apart, as over a slow link.
// Turning the polling off drops what it did not read.
#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/posix/terminal.h"

namespace terminal {

namespace {

KeyDecoder keys;               // bytes read and not yet delivered as keys
int64_t escape_since_ms = -1;  // when an unfinished escape last grew, or -1
int escape_bytes = 0;          // its bytes then
// How long an Escape waits for the rest of its sequence: as long as a
// widely used terminal multiplexer waits by default, so that an arrow whose
// bytes come apart over a slow or busy link is still one key, while a lone
// Escape still ends the field within half a second.
constexpr int kEscapeWaitMs = 500;
// How long the terminal may take to say where a character left its cursor.
constexpr int kProbeWaitMs = 300;
bool keys_ended = false;   // standard input has ended
bool key_polling = false;  // key polling is on

int64_t NowMs() { return MonotonicNs() / 1000000; }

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

// An Escape whose sequence did not follow in time stands for itself: the
// settle time runs from its last byte, so that a sequence may come apart
// byte by byte. The milliseconds it may still wait, or -1 when none waits.
int SettleEscape() {
  if (keys.pending_count == 0) {
    escape_since_ms = -1;
    return -1;
  }
  int64_t now = NowMs();
  if (escape_since_ms < 0 || keys.pending_count != escape_bytes) {
    escape_since_ms = now;
    escape_bytes = keys.pending_count;
  }
  int64_t left = kEscapeWaitMs - (now - escape_since_ms);
  if (left <= 0 || keys_ended) {
    KeyDecoderSettle(&keys);
    escape_since_ms = -1;
    return -1;
  }
  return static_cast<int>(left);
}

}  // namespace

int WaitKey(int (*pop)(KeyDecoder*, int*), int* out) {
  for (bool waited = false;; waited = true) {
    TakeNotes();  // a continue meanwhile: the picture is drawn again
    Flush();
    if (pop(&keys, out)) {
      if (waited) RestartPacing();
      return 1;
    }
    int left = SettleEscape();
    if (pop(&keys, out)) {
      if (waited) RestartPacing();
      return 1;
    }
    if (keys_ended && keys.pending_count == 0) return 0;
    FillKeys(left);
  }
}

void KeyMode(int on) {
  TakeNotes();
  if (on) {
    if (key_polling) return;
    key_polling = true;
    // A double-byte character typed in a Shift_JIS terminal is no key.
    keys.sjis_pairs = screen.sjis_terminal;
    if (input_is_terminal && !owned) WantProgramMode(true);
  } else {
    // Keys typed for the polling do not carry over to line input.
    if (key_polling && input_is_terminal) tcflush(STDIN_FILENO, TCIFLUSH);
    key_polling = false;
    if (input_is_terminal && !owned) WantProgramMode(false);
    KeyDecoderReset(&keys);
    escape_since_ms = -1;
  }
}

int ProbeAmbiguousWidth() {
  if (!owned) return kAmbiguousUnknown;
  Flush();
  const char* square = screen.sjis_terminal ? "\x81\xA1" : "\xE2\x96\xA0";
  char ask[32];
  int n = 0;
  for (const char* part : {"\x1b[H\x1b[2J", square, "\x1b[6n"})
    for (const char* p = part; *p != 0; ++p) ask[n++] = *p;
  if (write(STDOUT_FILENO, ask, static_cast<size_t>(n)) != n) return kAmbiguousUnknown;
  const int reports = keys.reports;
  const int64_t until = NowMs() + kProbeWaitMs;
  for (int64_t now = NowMs(); keys.reports == reports && now < until; now = NowMs())
    FillKeys(static_cast<int>(until - now));
  if (keys.reports == reports || keys.report_row != 1) return kAmbiguousUnknown;
  if (keys.report_column == 2) return kAmbiguousNarrow;
  if (keys.report_column == 3) return kAmbiguousWide;
  return kAmbiguousUnknown;
}

int KeyWaiting() {
  if (!key_polling) KeyMode(1);
  Flush();
  while (FillKeys(0)) {
  }
  SettleEscape();
  return keys.count > 0 ? 1 : 0;
}

int ReadKey() {
  if (!key_polling) KeyMode(1);
  int code;
  return WaitKey(KeyDecoderPop, &code) ? code : -1;
}

}  // namespace terminal
