#include "platform/terminal.h"

#include <errno.h>
#include <iconv.h>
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
#include <wchar.h>

#include <cstdio>

#include "common/sjis.h"
#include "platform/key_decoder.h"

namespace {

iconv_t to_utf8 = reinterpret_cast<iconv_t>(-1);  // opened once, CP932 to UTF-8
bool to_utf8_tried = false;                       // whether the open was attempted

void Append(TerminalOutput* t, const char* bytes, int count) {
  if (t->length + count > kTerminalOutMax) TerminalOutputFlush(t);
  memcpy(t->out + t->length, bytes, static_cast<size_t>(count));
  t->length += count;
}

void AppendColumnMove(TerminalOutput* t, int column) {
  char seq[24];
  int n = snprintf(seq, sizeof seq, "\x1b[%dG", column + 1);
  Append(t, seq, n);
}

void NextRow(TerminalOutput* t) {
  t->column = 0;
  t->row = t->row < 0x3FFFFFFF ? t->row + 1 : 0;  // only compared for equality
}

// Advances the tracked column over cells just written; filling the last
// column moves to the start of the next row at once.
void Advance(TerminalOutput* t, int cells) {
  t->column += cells;
  if (t->column >= t->width) {
    Append(t, "\r\n", 2);
    NextRow(t);
  }
}

void Narrow(TerminalOutput* t, const char* bytes, int count) {
  Append(t, bytes, count);
  Advance(t, 1);
}

// Converts one character; returns the byte count in out, 0 when it has none.
int Convert(const unsigned char* in, int in_count, char* out, int out_cap) {
  if (to_utf8 == reinterpret_cast<iconv_t>(-1)) return 0;
  char* src = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
  size_t src_left = static_cast<size_t>(in_count);
  char* dst = out;
  size_t dst_left = static_cast<size_t>(out_cap);
  iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
  if (iconv(to_utf8, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) || src_left != 0)
    return 0;
  return static_cast<int>(dst - out);
}

// The code point of a UTF-8 sequence that Convert produced.
wchar_t DecodeUtf8(const char* s, int n) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  if (n == 1) return u[0];
  if (n == 2) return static_cast<wchar_t>(((u[0] & 0x1F) << 6) | (u[1] & 0x3F));
  if (n == 3)
    return static_cast<wchar_t>(((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F));
  return static_cast<wchar_t>(((u[0] & 0x07) << 18) | ((u[1] & 0x3F) << 12) | ((u[2] & 0x3F) << 6) |
                              (u[3] & 0x3F));
}

void Wide(TerminalOutput* t, unsigned char lead, unsigned char trail) {
  if (t->column == t->width - 1) Narrow(t, " ", 1);
  const unsigned char pair[2] = {lead, trail};
  if (t->sjis_terminal) {
    Append(t, reinterpret_cast<const char*>(pair), 2);
    Advance(t, 2);
    return;
  }
  char utf8[8];
  int n = Convert(pair, 2, utf8, sizeof utf8);
  if (n == 0) {  // not a character of the code page: two placeholder cells
    Narrow(t, "?", 1);
    Narrow(t, "?", 1);
    return;
  }
  if (wcwidth(DecodeUtf8(utf8, n)) == 2) {
    Append(t, utf8, n);
  } else {
    // The terminal may show it one cell or two: blank both, draw it on the
    // first, and set the cursor two columns on either way.
    int column = t->column;
    Append(t, "  ", 2);
    AppendColumnMove(t, column);
    Append(t, utf8, n);
    AppendColumnMove(t, column + 2);
  }
  Advance(t, 2);
}

void Kana(TerminalOutput* t, unsigned char b) {
  char utf8[8];
  int n = t->sjis_terminal ? 0 : Convert(&b, 1, utf8, sizeof utf8);
  if (t->sjis_terminal) {
    Narrow(t, reinterpret_cast<const char*>(&b), 1);
  } else if (n > 0) {
    Narrow(t, utf8, n);
  } else {
    Narrow(t, "?", 1);
  }
}

}  // namespace

void TerminalOutputInit(TerminalOutput* t, void (*sink)(const char*, int), int width,
                        int sjis_terminal) {
  if (!to_utf8_tried) {
    to_utf8_tried = true;
    to_utf8 = iconv_open("UTF-8", "CP932");
  }
  t->sink = sink;
  t->width = width < 2 ? 2 : width;
  t->column = 0;
  t->row = 0;
  t->sjis_terminal = sjis_terminal;
  t->lone_lead_column = -1;
  t->lone_lead_row = -1;
  t->lone_lead = 0;
  t->length = 0;
}

void TerminalOutputFlush(TerminalOutput* t) {
  if (t->length > 0) t->sink(t->out, t->length);
  t->length = 0;
}

void TerminalOutputText(TerminalOutput* t, const char* bytes, int count) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  int i = 0;
  if (count > 0 && t->lone_lead_column >= 0 && t->lone_lead_row == t->row &&
      t->lone_lead_column + 1 == t->column && IsSjisTrail(p[0])) {
    // The trail of a lead byte written alone just before, one column to its
    // left: show the whole character over the placeholder.
    t->column = t->lone_lead_column;
    AppendColumnMove(t, t->column);
    Wide(t, t->lone_lead, p[0]);
    i = 1;
  }
  t->lone_lead_column = -1;
  for (; i < count; ++i) {
    unsigned char b = p[i];
    if (b == '\n') {
      Append(t, "\n", 1);
      NextRow(t);
    } else if (b < 0x20 || b == 0x7F) {
      Narrow(t, "?", 1);
    } else if (b < 0x80) {
      Narrow(t, reinterpret_cast<const char*>(&b), 1);
    } else if (IsSjisLead(b) && i + 1 < count && IsSjisTrail(p[i + 1])) {
      Wide(t, b, p[i + 1]);
      ++i;
    } else if (b >= 0xA1 && b <= 0xDF) {
      Kana(t, b);
    } else {
      if (IsSjisLead(b) && i + 1 == count && t->column + 1 < t->width) {
        t->lone_lead_column = t->column;
        t->lone_lead_row = t->row;
        t->lone_lead = b;
      }
      Narrow(t, "?", 1);
    }
  }
  TerminalOutputFlush(t);
}

void TerminalOutputPlace(TerminalOutput* t, int column, int row) {
  if (!(row == t->lone_lead_row && column == t->lone_lead_column + 1)) t->lone_lead_column = -1;
  char seq[32];
  int n = snprintf(seq, sizeof seq, "\x1b[%d;%dH", row + 1, column + 1);
  Append(t, seq, n);
  t->column = column < t->width ? column : t->width - 1;
  t->row = row;
  TerminalOutputFlush(t);
}

void TerminalOutputClear(TerminalOutput* t) {
  Append(t, "\x1b[H\x1b[2J", 7);
  t->column = 0;
  t->row = 0;
  t->lone_lead_column = -1;
  TerminalOutputFlush(t);
}

void TerminalOutputEcho(TerminalOutput* t, const char* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\n') {
      NextRow(t);
    } else if ((b & 0xC0) != 0x80) {  // a UTF-8 continuation byte moves nothing
      t->column = (t->column + (b < 0x20 ? 2 : 1)) % t->width;
    }
  }
  t->lone_lead_column = -1;
}

// ---------------------------------------------------------------------------
// The real terminal: standard output and standard input of the process.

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
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) width = size.ws_col;
    TerminalOutputInit(&screen, WriteAll, width, CodesetIsSjis() ? 1 : 0);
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
// echoes nothing; its own mode comes back on every way out: a normal end,
// exit, the terminating signals, a crash (restored, then the signal ends the
// process as it would have) and a stop (restored; raw again on continuing).

struct termios own_mode;               // the terminal's mode before key polling
volatile sig_atomic_t raw_wanted = 0;  // key polling is in use
volatile sig_atomic_t raw_set = 0;     // the terminal is in the raw mode now
struct termios raw_mode;               // own_mode without line buffering and echo
bool handlers_installed = false;
KeyDecoder keys;                   // bytes read and not yet delivered as codes
int64_t escape_since_ms = -1;      // when an unfinished escape began to wait
constexpr int kEscapeWaitMs = 30;  // how long an Escape waits for its sequence

void RestoreOwnMode() {
  if (raw_set) {
    tcsetattr(STDIN_FILENO, TCSANOW, &own_mode);
    raw_set = 0;
  }
}

void SetRawMode() {
  if (!raw_set && tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) == 0) raw_set = 1;
}

void EndBySignal(int sig) {
  RestoreOwnMode();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered, by default, once this handler returns
}

void StopBySignal(int) {
  int saved_errno = errno;
  RestoreOwnMode();
  signal(SIGTSTP, SIG_DFL);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // stops here until continued
  struct sigaction again = {};
  again.sa_handler = StopBySignal;
  sigaction(SIGTSTP, &again, nullptr);
  if (raw_wanted) SetRawMode();
  errno = saved_errno;
}

void ContinueBySignal(int) {
  int saved_errno = errno;
  if (raw_wanted) SetRawMode();
  errno = saved_errno;
}

void InstallHandlers() {
  if (handlers_installed) return;
  handlers_installed = true;
  atexit(RestoreOwnMode);
  const int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
  for (int sig : ending) {  // a signal ignored by whoever started us stays ignored
    struct sigaction before;
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = EndBySignal;
    sigaction(sig, &action, nullptr);
  }
  struct sigaction stop = {};
  stop.sa_handler = StopBySignal;
  sigaction(SIGTSTP, &stop, nullptr);
  struct sigaction resume = {};
  resume.sa_handler = ContinueBySignal;
  sigaction(SIGCONT, &resume, nullptr);
}

void TerminalKeyMode(int on) {
  if (on) {
    if (raw_wanted) return;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &own_mode) != 0) return;
    raw_mode = own_mode;
    raw_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw_mode.c_cc[VMIN] = 1;
    raw_mode.c_cc[VTIME] = 0;
    InstallHandlers();
    raw_wanted = 1;
    SetRawMode();
  } else {
    // Keys typed for the polling do not carry over to line-buffered reads.
    if (raw_wanted) tcflush(STDIN_FILENO, TCIFLUSH);
    raw_wanted = 0;
    RestoreOwnMode();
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

const ConsoleBackend& TerminalBackend() { return terminal_backend; }
