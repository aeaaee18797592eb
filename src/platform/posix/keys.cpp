// The POSIX terminal back end's key polling: what standard input sends,
// read without waiting and turned into key codes by the key decoder. An
// Escape that nothing follows within the settle time stands for itself; up
// to then the bytes of a sequence may come apart, as over a slow link.
// Turning the polling off drops what it did not read. While the keys of a
// terminal are polled, Ctrl-D ends the input as it ends a line's, and so
// does the input's own end: one Escape stands for the end, so that a screen
// that waits on keys ends as with q, and nothing more comes.
//
// No wait here trusts the clock to move: each is bounded as well by the real
// time it has slept (the pauses' sleeps too), so that a clock a time faker
// holds still ends none.
#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <initializer_list>

#include "platform/posix/terminal.h"

namespace terminal {

namespace {

KeyDecoder keys;                // bytes read and not yet delivered as keys
int64_t escape_since_ms = -1;   // when an unfinished escape last grew, or -1
int escape_bytes = 0;           // its bytes then
int64_t escape_slept_from = 0;  // the real time slept by then (slept_ns)
int64_t slept_ns = 0;           // the real time the waits and pauses have slept
// How long an Escape waits for the rest of its sequence: as long as a
// widely used terminal multiplexer waits by default, so that an arrow whose
// bytes come apart over a slow or busy link is still one key, while a lone
// Escape still ends the field within half a second.
constexpr int kEscapeWaitMs = 500;
// How long the terminal may take to say where a character left its cursor.
constexpr int kProbeWaitMs = 300;
// How long after asking the way out waits for an answer still to come, so
// that a late one (a slow link) is not left for the shell.
constexpr int kLateAnswerMs = 1000;
bool keys_ended = false;   // standard input has ended
bool key_polling = false;  // key polling is on

// The probe's question while it is unanswered, for the way out: when it was
// asked, and the reports seen by then.
volatile sig_atomic_t question_open = 0;
int64_t question_asked_ms = 0;
int question_reports = 0;

int64_t NowMs() { return MonotonicNs() / 1000000; }

struct timespec Timespec(int64_t ns) {
  return {static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
}

int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Waits for what the n descriptors of p watch (none: a sleep) up to *left of
// real time, which it lowers by the time waited (on a signal too), whatever
// the clock says. Safe in a signal's handler.
#if defined(__linux__)
// The system's own call, which gives the time left back (the C library's
// wrapper keeps it to itself).
int PollFor(struct pollfd* p, int n, struct timespec* left) {
  return static_cast<int>(syscall(SYS_ppoll, p, static_cast<unsigned long>(n), left, nullptr, 0UL));
}
#else
// A plain poll, in milliseconds rounded up: a wait cut short by input or a
// signal counts as none (so that no wait ends before its time), one that
// runs out as whole.
int PollFor(struct pollfd* p, int n, struct timespec* left) {
  const int64_t ms = (Nanoseconds(*left) + 999999) / 1000000;
  const int ready =
      poll(p, static_cast<nfds_t>(n), ms > 1000000000 ? 1000000000 : static_cast<int>(ms));
  if (ready == 0) *left = Timespec(0);
  return ready;
}
#endif

// Waits up to timeout_ns of real time (-1: for ever) for standard input;
// the time waited goes to slept_ns. true when input is waiting.
bool WaitInput(int64_t timeout_ns) {
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  if (timeout_ns < 0) return poll(&p, 1, -1) > 0;
  struct timespec left = Timespec(timeout_ns);
  const int ready = PollFor(&p, 1, &left);
  slept_ns += timeout_ns - Nanoseconds(left);
  return ready > 0;
}

// Reads once what standard input holds, now that it is said to hold
// something; false when nothing came.
bool ReadKeys() {
  unsigned char bytes[64];
  ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n <= 0) {
    if (n == 0 || errno != EINTR) {
      keys_ended = true;
      if (key_polling) KeyDecoderEnd(&keys);  // the screen that polls ends as with Escape
    }
    return false;
  }
  KeyDecoderFeed(&keys, bytes, static_cast<int>(n));
  if (keys.ended) keys_ended = true;                                         // Ctrl-D
  if (question_open && keys.reports != question_reports) question_open = 0;  // answered late
  return true;
}

// Reads what standard input holds, waiting at most timeout_ns of real time
// (-1: until something comes); false when nothing came.
bool FillKeys(int64_t timeout_ns) {
  if (keys_ended) return false;
  if (!WaitInput(timeout_ns)) return false;
  return ReadKeys();
}

// An Escape whose sequence did not follow in time stands for itself: the
// settle time runs from its last byte, so that a sequence may come apart
// byte by byte, and ends when the clock or the real time slept since says
// so. The nanoseconds it may still wait, or -1 when none waits.
int64_t SettleEscape() {
  if (keys.pending_count == 0) {
    escape_since_ms = -1;
    return -1;
  }
  int64_t now = NowMs();
  if (escape_since_ms < 0 || keys.pending_count != escape_bytes) {
    escape_since_ms = now;
    escape_bytes = keys.pending_count;
    escape_slept_from = slept_ns;
  }
  int64_t left = (kEscapeWaitMs - (now - escape_since_ms)) * 1000000LL;
  const int64_t real_left = kEscapeWaitMs * 1000000LL - (slept_ns - escape_slept_from);
  if (real_left < left) left = real_left;
  if (left <= 0 || keys_ended) {
    KeyDecoderSettle(&keys);
    escape_since_ms = -1;
    return -1;
  }
  return left;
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
    int64_t left = SettleEscape();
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
    // A double-byte character typed in a Shift_JIS terminal is no key, and
    // Ctrl-D ends the input, as it does on a line.
    keys.sjis_pairs = screen.sjis_terminal;
    keys.end_key = input_is_terminal ? 1 : 0;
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
  // The square is erased as soon as it is asked about (the terminal answers
  // for the moment of the question): it never stands alone while the answer
  // is awaited, nor goes into the scrollback when the screen is cleared.
  char ask[32];
  int n = 0;
  for (const char* part : {"\x1b[H\x1b[2J", square, "\x1b[6n", "\r\x1b[K"})
    for (const char* p = part; *p != 0; ++p) ask[n++] = *p;
  const int reports = keys.reports;
  question_reports = reports;
  question_asked_ms = NowMs();
  question_open = 1;
  if (write(STDOUT_FILENO, ask, static_cast<size_t>(n)) != n) {
    question_open = 0;
    return kAmbiguousUnknown;
  }
  const int64_t until = question_asked_ms + kProbeWaitMs;
  int64_t real_left = kProbeWaitMs * 1000000LL;  // the real time it may still sleep
  for (int64_t now = NowMs(); keys.reports == reports && now < until && real_left > 0;
       now = NowMs()) {
    int64_t wait = (until - now) * 1000000LL;
    if (wait > real_left) wait = real_left;
    const int64_t before = slept_ns;
    FillKeys(wait);
    real_left -= slept_ns - before;
    if (keys_ended) break;
  }
  if (keys.reports != reports) question_open = 0;
  if (keys.reports == reports || keys.report_row != 1) return kAmbiguousUnknown;
  if (keys.report_column == 2) return kAmbiguousNarrow;
  if (keys.report_column == 3) return kAmbiguousWide;
  return kAmbiguousUnknown;
}

void WaitOutTheQuestion() {
  if (!question_open) return;
  question_open = 0;
  const int64_t until = question_asked_ms + kLateAnswerMs;
  struct timespec real_left = Timespec(kLateAnswerMs * 1000000LL);  // the real time left to sleep
  for (int64_t now = NowMs(); now < until && Nanoseconds(real_left) > 0; now = NowMs()) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    const int64_t wait = (until - now) * 1000000LL;
    struct timespec left = Timespec(wait < Nanoseconds(real_left) ? wait : Nanoseconds(real_left));
    const int64_t asked = Nanoseconds(left);
    const int ready = PollFor(&p, 1, &left);
    real_left = Timespec(Nanoseconds(real_left) - (asked - Nanoseconds(left)));
    if (ready <= 0) continue;
    unsigned char bytes[64];
    ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got <= 0) return;
    for (ssize_t k = 0; k < got; ++k)
      if (bytes[k] == 'R') return;  // the answer's last byte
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

int KeysEnded() {
  if (KeyWaiting()) return 0;
  return keys_ended && keys.pending_count == 0 ? 1 : 0;
}

int ReadKey() {
  if (!key_polling) KeyMode(1);
  int code;
  return WaitKey(KeyDecoderPop, &code) ? code : -1;
}

int64_t SleepCounted(int64_t ns) {
  struct timespec left = Timespec(ns);
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
  slept_ns += ns;
  return ns;
}

bool NoKeyWaits() { return keys.count == 0 && keys.pending_count == 0 && !keys_ended; }

#if defined(__linux__)
bool CanWaitForInput() { return true; }

int64_t WaitForInput(int64_t ns, const sigset_t* unblocked, int* came) {
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  struct timespec left = Timespec(ns);
  // The system's own call: the mask goes in for the wait alone, so that a
  // signal that came before it (held) ends it at once, and the time left
  // comes back.
  const long ready =
      syscall(SYS_ppoll, &p, 1UL, &left, unblocked, static_cast<unsigned long>(_NSIG / 8));
  if (ready != 0) *came = 1;
  const int64_t waited = ready == 0 ? ns : ns - Nanoseconds(left);
  slept_ns += waited;
  return waited;
}
#else
bool CanWaitForInput() { return false; }

int64_t WaitForInput(int64_t, const sigset_t*, int* came) {
  *came = 1;
  return 0;
}
#endif

}  // namespace terminal
