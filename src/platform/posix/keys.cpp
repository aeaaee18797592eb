// The POSIX terminal back end's key polling: what standard input sends,
// read without waiting and turned into key codes by the key decoder. An
// Escape whose sequence does not follow within a short wait stands for
// itself. Turning the polling off drops what it did not read.
#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/terminal.h"

namespace terminal {

namespace {

KeyDecoder keys;                   // bytes read and not yet delivered as keys
int64_t escape_since_ms = -1;      // when an unfinished escape began to wait
constexpr int kEscapeWaitMs = 30;  // how long an Escape waits for its sequence
bool keys_ended = false;           // standard input has ended
bool key_polling = false;          // key polling is on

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

// An Escape whose sequence did not follow in time stands for itself.
void SettleEscape() {
  if (keys.pending_count == 0) {
    escape_since_ms = -1;
    return;
  }
  int64_t now = NowMs();
  if (escape_since_ms < 0) escape_since_ms = now;
  if (now - escape_since_ms >= kEscapeWaitMs || keys_ended) {
    KeyDecoderSettle(&keys);
    escape_since_ms = -1;
  }
}

}  // namespace

int WaitKey(int (*pop)(KeyDecoder*, int*), int* out) {
  Flush();
  for (bool waited = false;; waited = true) {
    if (pop(&keys, out)) {
      if (waited) RestartPacing();
      return 1;
    }
    if (keys_ended && keys.pending_count == 0) return 0;
    if (!FillKeys(keys.pending_count > 0 ? kEscapeWaitMs : -1)) {
      if (keys.pending_count > 0) {
        KeyDecoderSettle(&keys);
        escape_since_ms = -1;
      } else if (keys_ended) {
        return 0;
      }
    }
  }
}

void KeyMode(int on) {
  Start();
  if (on) {
    if (key_polling) return;
    key_polling = true;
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
