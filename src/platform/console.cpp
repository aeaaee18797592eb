/*
 * Forwards console calls to one installed back end, reached through a single shared pointer.
 * UseConsoleBackend checks the record's members once, at installation, so the wrappers call
 * through them without a test of their own. A few wrappers also guard what passes: empty writes
 * stop here, and sleep counts and screen sizes are kept within what callers may rely on.
 */
#include "platform/console.h"

#include <cstdio>
#include <cstdlib>

namespace {
const ConsoleBackend* active_backend = nullptr;  // installed by main, or by a test

const ConsoleBackend& Backend() {
  if (active_backend == nullptr) {
    fputs("no console back end installed\n", stderr);
    abort();
  }
  return *active_backend;
}

// A member a back end left out.
[[noreturn]] void Missing(const char* member) {
  fprintf(stderr, "the console back end has no %s\n", member);
  abort();
}
}  // namespace

void UseConsoleBackend(const ConsoleBackend* backend) {
  // Null skips the checks and uninstalls: the next call that reaches Backend() aborts.
  if (backend != nullptr) {
    const ConsoleBackend& b = *backend;
    if (b.write_bytes == nullptr) Missing("write_bytes");
    if (b.place_cursor == nullptr) Missing("place_cursor");
    if (b.begin_screen == nullptr) Missing("begin_screen");
    if (b.sleep_ms == nullptr) Missing("sleep_ms");
    if (b.read_char == nullptr) Missing("read_char");
    if (b.key_mode == nullptr) Missing("key_mode");
    if (b.key_waiting == nullptr) Missing("key_waiting");
    if (b.read_key == nullptr) Missing("read_key");
    if (b.now_seconds == nullptr) Missing("now_seconds");
    if (b.interactive == nullptr) Missing("interactive");
    if (b.repaint_wanted == nullptr) Missing("repaint_wanted");
    if (b.screen_size == nullptr) Missing("screen_size");
    if (b.keys_ended == nullptr) Missing("keys_ended");
    if (b.idle_ticks == nullptr) Missing("idle_ticks");
  }
  // Only the address is kept, so the record must outlive its use.
  active_backend = backend;
}

void ConsoleWrite(const char* bytes, int count) {
  if (count > 0) Backend().write_bytes(bytes, count);
}
void ConsolePlaceCursor(int column, int row) { Backend().place_cursor(column, row); }
void ConsoleBeginScreen() { Backend().begin_screen(); }
void ConsoleSleep(int ms) { Backend().sleep_ms(ms); }
int ConsoleReadChar() { return Backend().read_char(); }
void ConsoleKeyMode(int on) { Backend().key_mode(on); }
int ConsoleKeyWaiting() { return Backend().key_waiting(); }
int ConsoleReadKey() { return Backend().read_key(); }
int ConsoleKeysEnded() { return Backend().keys_ended(); }
int ConsoleIdleTicks(int tick_ms, int ticks) {
  if (ticks < 1) return 0;
  const int slept = Backend().idle_ticks(tick_ms, ticks);
  // For 5 ticks, an answer of 0 becomes 1 and 9 becomes 5, so a caller counting down by the result
  // moves on and never passes zero.
  return slept < 1 ? 1 : slept > ticks ? ticks : slept;
}
int64_t ConsoleNowSeconds() { return Backend().now_seconds(); }
int ConsoleInteractive() { return Backend().interactive(); }
int ConsoleRepaintWanted() { return Backend().repaint_wanted(); }
void ConsoleScreenSize(int* columns, int* rows) {
  *columns = 0;
  *rows = 0;
  // Zeroed first, so a back end that writes nothing reports the size as unknown.
  Backend().screen_size(columns, rows);
}
