// Bytes on the wire: the game's terminal back end against ncurses drawing the
// very same frames. Each scene is drawn by the game on the in-memory console,
// and at once through the terminal encoder as the terminal back end sends it
// (one flush per pause, written to a pseudo-terminal whose output processing
// is as it starts, a line feed returning too, as the back end reads it); the
// in-memory console's picture at every pause is a frame. ncurses then draws
// the same frames on a pseudo-terminal, one refresh per frame (the cursor
// hidden and left where it falls, as the game leaves it while it draws).
// Both are counted where the terminal gets them, after the pseudo-terminal.
// Prints per scene the frames, the game's bytes (as the terminal gets them,
// and as the encoder sent them) and writes, ncurses' bytes and writes, and
// the ratio of the bytes; and the encoder's CPU time per frame.
//
// Usage: wire_bench DATA_DIR SCENE (slide, wipes or map) [cpu]. ncurses'
// writes are counted by the bench script (strace), on file descriptor 10;
// with cpu, only the encoder's CPU time per frame is measured.
#define _XOPEN_SOURCE_EXTENDED 1
#include <fcntl.h>
#include <iconv.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "data/status.h"
#include "field/map.h"
#include "field/round.h"
#include "flow/battle.h"
#include "platform/encoder.h"
#include "platform/memory/memory_console.h"
#include "screen/wipes.h"

namespace {

constexpr int kRows = 25;

struct Frame {
  std::vector<MemoryCell> cells;  // kRows x kMemoryColumns
};

std::vector<Frame> frames;
TerminalOutput encoder;
long long game_bytes = 0;
int game_writes = 0;
bool encoding = true;   // the encoder is fed too
bool recording = true;  // frames are kept

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

FILE* dump = nullptr;  // WIRE_DUMP: the game's bytes as the terminal gets them, to look at

// The game's pseudo-terminal: the encoder's writes go to its terminal side,
// and what a terminal gets is read from the other.
int game_master = -1, game_slave = -1;
bool to_pty = false;       // the encoder's bytes go to the pseudo-terminal
bool counting = false;     // what comes out of it is counted
long long wire_bytes = 0;  // the game's bytes as the terminal gets them

// Reads what the pseudo-terminal passed on; with settle, until nothing more
// comes for a while.
void DrainGame(bool settle) {
  char buffer[65536];
  for (;;) {
    if (settle) {
      struct pollfd p = {game_master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) return;
    }
    ssize_t n = read(game_master, buffer, sizeof buffer);
    if (n <= 0) {
      if (settle) continue;
      return;
    }
    if (!counting) continue;
    wire_bytes += n;
    if (dump != nullptr) fwrite(buffer, 1, static_cast<size_t>(n), dump);
  }
}

void Sink(const char* bytes, int count) {
  game_bytes += count;
  ++game_writes;
  if (!to_pty) return;
  for (int k = 0; k < count;) {
    ssize_t n =
        write(game_slave, bytes + k, static_cast<size_t>(count - k < 1024 ? count - k : 1024));
    if (n > 0) k += static_cast<int>(n);
    DrainGame(false);
  }
}

// The game's calls go to the in-memory console and to the encoder.
void BothWrite(const char* bytes, int count) {
  MemoryBackend().write_bytes(bytes, count);
  if (encoding) TerminalOutputText(&encoder, bytes, count);
}
void BothPlace(int column, int row) {
  MemoryBackend().place_cursor(column, row);
  if (encoding) TerminalOutputPlace(&encoder, column, row);
}
void BothBegin() {
  MemoryBackend().begin_screen();
  if (encoding) TerminalOutputClear(&encoder);
}
void Pause(int ms) {
  MemoryBackend().sleep_ms(ms);
  if (encoding) TerminalOutputFlush(&encoder);
  if (!recording) return;
  Frame f;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kMemoryColumns; ++c) f.cells.push_back(memory_console.cells[r][c]);
  frames.push_back(f);
}

void DrawScene(const char* scene) {
  if (strcmp(scene, "slide") == 0) {
    DrawBattleScreen();
  } else if (strcmp(scene, "wipes") == 0) {
    WipeIn(kFieldRows, kFieldColumns);
    WipeOut(kFieldRows, kFieldColumns);
  } else {
    DrawFieldPicture();
    Pause(0);
  }
}

// The encoder's CPU time per frame: the scene drawn many times with it and
// without it.
double EncoderMicrosecondsPerFrame(const char* scene, size_t frames_in_scene) {
  recording = false;
  double spent[2] = {0, 0};
  for (int with = 0; with < 2; ++with) {
    encoding = with == 1;
    double start = CpuSeconds();
    for (int k = 0; k < 200; ++k) {
      BothBegin();
      DrawScene(scene);
    }
    spent[with] = CpuSeconds() - start;
  }
  encoding = true;
  recording = true;
  return (spent[1] - spent[0]) * 1e6 / (200.0 * static_cast<double>(frames_in_scene));
}

// The character a cell of the frame shows.
wchar_t Wide(const MemoryCell& cell) {
  static iconv_t cd = iconv_open("UTF-8", "CP932");
  char sjis[2] = {static_cast<char>(cell.bytes[0]), static_cast<char>(cell.bytes[1])};
  char utf8[8];
  char* src = sjis;
  size_t src_left = cell.kind == kCellWide ? 2 : 1;
  char* dst = utf8;
  size_t dst_left = sizeof utf8;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  iconv(cd, &src, &src_left, &dst, &dst_left);
  wchar_t w = L'?';
  mbtowc(&w, utf8, static_cast<size_t>(dst - utf8));
  return w;
}

// ncurses draws the frames on a pseudo-terminal; the bytes are read from its
// other side.
long long NcursesBytes(int* refreshes) {
  int master, slave;
  struct winsize size = {};
  size.ws_col = kMemoryColumns;
  size.ws_row = kRows;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
  dup2(slave, 10);
  close(slave);
  fcntl(master, F_SETFL, O_NONBLOCK);
  FILE* out = fdopen(10, "w");
  FILE* in = fdopen(dup(10), "r");
  SCREEN* s = newterm("xterm-256color", out, in);
  set_term(s);
  curs_set(0);
  leaveok(stdscr, TRUE);
  refresh();
  long long bytes = 0;
  FILE* curses_dump = getenv("WIRE_DUMP") != nullptr
                          ? fopen((std::string(getenv("WIRE_DUMP")) + ".ncurses").c_str(), "wb")
                          : nullptr;
  auto drain = [&](bool count) {
    char buffer[65536];
    for (;;) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      if (count) bytes += n;
      if (count && curses_dump != nullptr) fwrite(buffer, 1, static_cast<size_t>(n), curses_dump);
    }
  };
  drain(false);  // the set-up and the first clearing are not counted
  fprintf(stderr, "ncurses-start\n");
  for (const Frame& f : frames) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kMemoryColumns; ++c) {
        const MemoryCell& cell = f.cells[static_cast<size_t>(r * kMemoryColumns + c)];
        if (cell.kind == kCellContinuation) continue;
        wchar_t w[2] = {Wide(cell), 0};
        cchar_t ch;
        setcchar(&ch, w, A_NORMAL, 0, nullptr);
        mvadd_wch(r, c, &ch);
        // ncurses counts an ambiguous-width character as one cell: the
        // frame's second cell of it is a blank of its own there.
        if (cell.kind == kCellWide && wcwidth(w[0]) == 1 && c + 1 < kMemoryColumns)
          mvaddch(r, c + 1, ' ');
      }
    }
    refresh();
    ++*refreshes;
    usleep(200);
    drain(true);
  }
  fprintf(stderr, "ncurses-end\n");
  usleep(20000);
  drain(true);
  if (curses_dump != nullptr) fclose(curses_dump);
  endwin();
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || chdir(argv[1]) != 0) {
    fprintf(stderr, "usage: wire_bench DATA_DIR slide|wipes|map [cpu]\n");
    return 2;
  }
  setlocale(LC_ALL, "C.UTF-8");
  ResetMemoryConsole(kRows, 0);
  static ConsoleBackend both;
  both = MemoryBackend();
  both.write_bytes = BothWrite;
  both.place_cursor = BothPlace;
  both.begin_screen = BothBegin;
  both.sleep_ms = Pause;
  UseConsoleBackend(&both);
  if (!LoadHeroStatus() || !LoadAllEnemies() || !LoadAllSkills()) return 2;
  LoadFieldMap("field_map.txt");
  current_hp = hero.hp_max;  // as the programs start
  struct winsize size = {};
  size.ws_col = kMemoryColumns;
  size.ws_row = kRows;
  if (openpty(&game_master, &game_slave, nullptr, nullptr, &size) != 0) return 2;
  fcntl(game_master, F_SETFL, O_NONBLOCK);
  TerminalOutputInit(&encoder, Sink, kMemoryColumns, kRows, 0);
  // As the terminal back end reads the terminal's output processing.
  struct termios mode;
  encoder.line_feed_returns = tcgetattr(game_slave, &mode) == 0 && (mode.c_oflag & OPOST) != 0 &&
                              (mode.c_oflag & ONLCR) != 0;
  // Kept, as on a terminal, that shows an ambiguous-width character as the
  // environment says (one cell, as ncurses counts it, unless told otherwise).
  static TerminalPicture picture;
  TerminalOutputKeep(&encoder, &picture);
  const char* ambiguous = getenv("AMBIGUOUS");
  encoder.ambiguous = ambiguous == nullptr || strcmp(ambiguous, "narrow") == 0 ? kAmbiguousNarrow
                      : strcmp(ambiguous, "wide") == 0                         ? kAmbiguousWide
                                                                               : kAmbiguousUnknown;
  TerminalOutputText(&encoder, "\x81\xA1\x95\xBA",
                     4);                  // the conversion loaded before the clock runs
  TerminalOutputShowCursor(&encoder, 0);  // hidden while the game draws
  to_pty = true;
  BothBegin();
  TerminalOutputFlush(&encoder);
  DrainGame(true);  // the first clearing is not counted
  game_bytes = 0;
  game_writes = 0;
  if (getenv("WIRE_DUMP") != nullptr) dump = fopen(getenv("WIRE_DUMP"), "wb");
  counting = true;
  DrawScene(argv[2]);
  DrainGame(true);
  counting = false;
  to_pty = false;
  if (dump != nullptr) fclose(dump);
  dump = nullptr;
  const long long scene_bytes = wire_bytes;
  const long long scene_sent = game_bytes;
  const int scene_writes = game_writes;
  if (argc == 4) {  // the CPU time only
    printf("encoder_us_per_frame=%.2f\n", EncoderMicrosecondsPerFrame(argv[2], frames.size()));
    return 0;
  }
  int refreshes = 0;
  long long curses = NcursesBytes(&refreshes);
  printf(
      "%s frames=%zu game_bytes=%lld game_sent=%lld game_writes=%d ncurses_bytes=%lld ratio=%.2f\n",
      argv[2], frames.size(), scene_bytes, scene_sent, scene_writes, curses,
      curses > 0 ? static_cast<double>(scene_bytes) / static_cast<double>(curses) : 0.0);
  return 0;
}
