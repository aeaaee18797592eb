// The POSIX terminal back end: standard output and standard input of the
// process, through the terminal encoder and the key decoder.
//
// When both are a terminal, the program owns it from its first call: the
// terminal echoes nothing and edits no line of its own (Ctrl-C, Ctrl-Z and
// Ctrl-\ keep their meaning). What is typed while the program draws waits
// in the terminal's queue; a read of line input then takes it and edits the
// line as a console would: the line's characters are echoed at the cursor
// (a full-width one as two columns), Backspace takes the last one back,
// Ctrl-U the whole line, Enter ends the line, Ctrl-D on an empty line ends
// the input, and arrows, function keys and Escape edit nothing. Key polling
// reads the same queue through the key decoder, and turning it off drops
// what it did not read. When standard input or output is not a terminal,
// line input is read a buffer at a time, as the C library would, and key
// polling puts an input terminal in a raw mode only while it is on.
//
// The terminal's own mode comes back on every way out of the process: a
// normal end, exit, the terminating signals, a crash (restored, then the
// signal ends the process as it would have) and a stop (restored; the
// program's mode again on continuing). On the way out, the cursor goes to
// the start of the row below everything drawn, and input typed ahead is
// dropped, so that none of it reaches the shell.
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

#include "common/sjis.h"
#include "platform/console_backend.h"
#include "platform/encoder.h"
#include "platform/key_decoder.h"

namespace {

// ---------------------------------------------------------------------------
// The state the signal handlers rely on. It is set before the terminal's
// mode changes, with the handled signals blocked across the change, so that
// no signal sees the terminal in the program's mode while the flags say
// otherwise.

TerminalOutput screen;                   // the encoder bound to standard output
bool started = false;                    // whether Start ran
bool output_is_terminal = false;         // standard output is a terminal
bool input_is_terminal = false;          // standard input is a terminal
bool owned = false;                      // both are: the program edits its own lines
struct termios own_mode;                 // the terminal's mode as the program found it
struct termios program_mode;             // own_mode without line editing and echo
volatile sig_atomic_t raw_wanted = 0;    // the program's mode is wanted (owned, or key polling)
volatile sig_atomic_t raw_set = 0;       // the terminal may be in the program's mode now
volatile sig_atomic_t stopping = 0;      // the stop handler is stopping the process
volatile sig_atomic_t resized = 0;       // the terminal's size changed since it was last read
volatile sig_atomic_t continued = 0;     // the process continued after a stop
volatile sig_atomic_t cursor_shown = 1;  // the terminal shows its cursor
bool repaint_due = false;                // a standing picture should be drawn again
bool key_polling = false;                // key polling is on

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

// Shows or hides the terminal's cursor, sending only a change.
void ShowCursor(bool show) {
  if (!output_is_terminal || (cursor_shown != 0) == show) return;
  cursor_shown = show ? 1 : 0;
  TerminalOutputRaw(&screen, show ? kShowCursor : kHideCursor, 6);
}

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
// own mode.
void StopBySignal(int) {
  int saved_errno = errno;
  stopping = 1;
  GiveTerminalBack(false);
  SetHandler(SIGTSTP, SIG_DFL);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // the stop itself, until continued
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  SetHandler(SIGTSTP, StopBySignal);
  stopping = 0;
  continued = 1;
  if (raw_wanted) SetProgramMode();
  if (!cursor_shown) WriteNow(kHideCursor, 6);
  errno = saved_errno;
}

void NoteResize(int) { resized = 1; }

// A continue after a stop that did not pass through StopBySignal (SIGSTOP).
void ContinueBySignal(int) {
  int saved_errno = errno;
  if (!stopping) {
    if (raw_wanted) SetProgramMode();
    continued = 1;
  }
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

// Takes the program's mode (want 1) or gives the terminal's own back.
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

// Pauses keep to a running deadline on the monotonic clock: each sleeps
// until the previous deadline plus its own length, so that an oversleep or a
// slow frame comes out of the next pause instead of adding up. A pause past
// its deadline does not sleep. The deadline starts anew after anything that
// waited on the player, after a stop, and when it is far behind (a swapped
// out or suspended process), so that no run of frames goes by unpaused.
constexpr int64_t kFarBehindNs = 100 * 1000000LL;
int64_t deadline_ns = 0;        // when the last pause ended or should have
bool deadline_running = false;  // false: the next pause starts from now

int64_t MonotonicNs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void RestartPacing() { deadline_running = false; }

// What the handlers noted, taken up outside them: a new size goes to the
// encoder (it wraps at the new width), and a standing picture is due to be
// drawn again. After a stop the shell has written where it liked; the line
// it left ends at the start of a row.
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

// On the first call of any operation: the encoder, and the terminal's modes.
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

// Before drawing: the cursor hidden.
void StartDrawing() {
  Start();
  ShowCursor(false);
}

void TerminalWrite(const char* bytes, int count) {
  StartDrawing();
  TerminalOutputText(&screen, bytes, count);
}
void TerminalPlace(int column, int row) {
  StartDrawing();
  TerminalOutputPlace(&screen, column, row);
}
void TerminalBeginScreen() {
  StartDrawing();
  TerminalOutputClear(&screen);
}

// Sends what the game wrote since the last frame, in one write.
void Flush() {
  if (started) TerminalOutputFlush(&screen);
}

void TerminalSleep(int ms) {
  Start();
  Flush();
  if (ms <= 0) return;
  int64_t now = MonotonicNs();
  if (!deadline_running || now - deadline_ns > kFarBehindNs) deadline_ns = now;
  deadline_running = true;
  deadline_ns += static_cast<int64_t>(ms) * 1000000LL;
  if (deadline_ns <= now) return;  // behind: this pause is spent already
  struct timespec until = {static_cast<time_t>(deadline_ns / 1000000000LL),
                           static_cast<long>(deadline_ns % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

int64_t MonotonicMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// ---------------------------------------------------------------------------
// Keys: what standard input sends, through the key decoder.

KeyDecoder keys;                   // bytes read and not yet delivered as keys
int64_t escape_since_ms = -1;      // when an unfinished escape began to wait
constexpr int kEscapeWaitMs = 30;  // how long an Escape waits for its sequence
bool keys_ended = false;           // standard input has ended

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

// Waits for the next code or key that pop gives; 0 when the input has ended.
// A wait on the player starts the pauses' deadline anew.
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

void TerminalKeyMode(int on) {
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

int TerminalKeyWaiting() {
  if (!key_polling) TerminalKeyMode(1);
  Flush();
  while (FillKeys(0)) {
  }
  SettleEscape();
  return keys.count > 0 ? 1 : 0;
}

int TerminalReadKey() {
  if (!key_polling) TerminalKeyMode(1);
  int code;
  return WaitKey(KeyDecoderPop, &code) ? code : -1;
}

// ---------------------------------------------------------------------------
// Line input. Once it has ended, every read returns -1 at once.

constexpr int kLineMax = 4096;
char line[kLineMax];  // the line being delivered
int line_length = 0;  // bytes in line
int line_next = 0;    // next byte to deliver
bool input_ended = false;

// Where a typed character's echo began and ended, to take it back.
struct Echoed {
  int bytes;                             // its bytes at the end of the line
  int column, row, scrolls;              // the cursor before its echo
  int end_column, end_row, end_scrolls;  // and after
};
Echoed echoed[kLineMax];
int echoed_count = 0;

iconv_t from_utf8 = reinterpret_cast<iconv_t>(-1);  // UTF-8 to CP932, for typed characters
unsigned char typed[4];                             // a typed character not yet whole
int typed_have = 0, typed_need = 0;

void AddCharacter(const char* bytes, int n) {
  if (n <= 0) return;
  if (line_length + n > kLineMax - 1) return;  // room is kept for the line break
  Echoed& e = echoed[echoed_count++];
  e.bytes = n;
  e.column = screen.cursor.column;
  e.row = screen.cursor.row;
  e.scrolls = screen.scrolls;
  for (int k = 0; k < n; ++k) line[line_length++] = bytes[k];
  TerminalOutputText(&screen, bytes, n);
  e.end_column = screen.cursor.column;
  e.end_row = screen.cursor.row;
  e.end_scrolls = screen.scrolls;
}

// Erases cells from a place, unless the screen has scrolled it away.
void EraseCells(int column, int row, int row_scrolls, int cells) {
  int now_row = row - (screen.scrolls - row_scrolls);
  if (now_row >= 0 && cells > 0) TerminalOutputErase(&screen, column, now_row, cells);
}

void EraseLastCharacter() {
  if (echoed_count == 0) return;
  const Echoed& e = echoed[--echoed_count];
  line_length -= e.bytes;
  if (e.end_row - e.end_scrolls == e.row - e.scrolls) {
    EraseCells(e.column, e.row, e.scrolls, e.end_column - e.column);
  } else {  // it wrapped: the rest of its row, then the start of the next
    EraseCells(0, e.end_row, e.end_scrolls, e.end_column);
    EraseCells(e.column, e.row, e.scrolls, screen.cursor.width - e.column);
  }
}

// A typed character of a UTF-8 terminal, in the code page; '?' where it has none.
void AddTyped(const unsigned char* bytes, int n) {
  if (from_utf8 == reinterpret_cast<iconv_t>(-1)) from_utf8 = iconv_open("CP932", "UTF-8");
  char out[4];
  char* src = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  size_t src_left = static_cast<size_t>(n);
  char* dst = out;
  size_t dst_left = sizeof out;
  bool ok = from_utf8 != reinterpret_cast<iconv_t>(-1);
  if (ok) {
    iconv(from_utf8, nullptr, nullptr, nullptr, nullptr);
    ok = iconv(from_utf8, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1) &&
         src_left == 0 && dst > out;
  }
  if (ok)
    AddCharacter(out, static_cast<int>(dst - out));
  else
    AddCharacter("?", 1);
}

void TypeByte(unsigned char b) {
  if (screen.sjis_terminal) {  // the terminal sends Shift_JIS itself
    if (typed_have == 1) {
      typed_have = 0;
      if (IsSjisTrail(b)) {
        const char pair[2] = {static_cast<char>(typed[0]), static_cast<char>(b)};
        AddCharacter(pair, 2);
        return;
      }
      AddCharacter("?", 1);
    }
    if (IsSjisLead(b)) {
      typed[0] = b;
      typed_have = 1;
      return;
    }
    const char one = static_cast<char>(b);
    AddCharacter(&one, 1);
    return;
  }
  if (b < 0x80) {
    typed_have = 0;
    const char one = static_cast<char>(b);
    AddCharacter(&one, 1);
  } else if (b >= 0xC2 && b <= 0xF4) {  // a lead byte: 1 to 3 more follow
    typed[0] = b;
    typed_have = 1;
    typed_need = b >= 0xF0 ? 4 : (b >= 0xE0 ? 3 : 2);
  } else if (b >= 0x80 && b <= 0xBF && typed_have > 0) {
    typed[typed_have++] = b;
    if (typed_have == typed_need) {
      typed_have = 0;
      AddTyped(typed, typed_need);
    }
  } else {
    typed_have = 0;  // not UTF-8: dropped
  }
}

// Edits one line of the terminal's input until Enter, or Ctrl-D.
void ReadOwnLine() {
  line_length = 0;
  line_next = 0;
  echoed_count = 0;
  typed_have = 0;
  for (;;) {
    int key;
    if (!WaitKey(KeyDecoderPopKey, &key)) {
      input_ended = line_length == 0;
      return;
    }
    if (key >= kKeyArrow || key == kKeyEscape) continue;  // they edit nothing
    if (key == '\r' || key == '\n') {
      line[line_length++] = '\n';
      TerminalOutputText(&screen, "\n", 1);
      return;
    }
    if (key == 0x04) {  // Ctrl-D: the line as it stands; on an empty one, the end
      input_ended = line_length == 0;
      return;
    }
    if (key == 0x7F || key == 0x08) {
      typed_have = 0;
      EraseLastCharacter();
    } else if (key == 0x15) {  // Ctrl-U
      typed_have = 0;
      while (echoed_count > 0) EraseLastCharacter();
    } else if (key >= 0x20) {
      TypeByte(static_cast<unsigned char>(key));
    }
  }
}

// Not a terminal: a buffer at a time, as the C library would.
char input_buffer[512];  // bytes read and not yet delivered
int input_length = 0;    // bytes in input_buffer
int input_next = 0;      // next byte to deliver

int TerminalReadChar() {
  Start();
  if (owned) {
    while (line_next >= line_length) {
      if (input_ended) return -1;
      ShowCursor(true);  // the player types here
      ReadOwnLine();
      Flush();  // the line's end echoed
      RestartPacing();
    }
    return static_cast<unsigned char>(line[line_next++]);
  }
  while (input_next >= input_length) {
    if (input_ended) return -1;
    if (input_is_terminal) ShowCursor(true);
    Flush();
    ssize_t n = read(STDIN_FILENO, input_buffer, sizeof input_buffer);
    RestartPacing();
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      input_ended = true;
      return -1;
    }
    input_length = static_cast<int>(n);
    input_next = 0;
  }
  return static_cast<unsigned char>(input_buffer[input_next++]);
}

int64_t TerminalNow() { return static_cast<int64_t>(time(nullptr)); }

int TerminalInteractive() {
  Start();
  return owned ? 1 : 0;
}

int TerminalRepaintWanted() {
  Start();
  bool due = repaint_due;
  repaint_due = false;
  return due ? 1 : 0;
}

void TerminalScreenSize(int* columns, int* rows) {
  Start();
  *columns = output_is_terminal ? screen.cursor.width : 0;
  *rows = output_is_terminal ? screen.cursor.rows : 0;
}

const ConsoleBackend terminal_backend = {
    TerminalWrite,    TerminalPlace,       TerminalBeginScreen,   TerminalSleep,
    TerminalReadChar, TerminalKeyMode,     TerminalKeyWaiting,    TerminalReadKey,
    TerminalNow,      TerminalInteractive, TerminalRepaintWanted, TerminalScreenSize};
}  // namespace

const ConsoleBackend& PlatformConsoleBackend() { return terminal_backend; }
