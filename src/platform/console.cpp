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
}  // namespace

void UseConsoleBackend(const ConsoleBackend* backend) { active_backend = backend; }
const ConsoleBackend* CurrentConsoleBackend() { return &Backend(); }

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
int64_t ConsoleNowSeconds() { return Backend().now_seconds(); }
int ConsoleInteractive() {
  const ConsoleBackend& b = Backend();
  return b.interactive != nullptr ? b.interactive() : 1;
}
int ConsoleRepaintWanted() {
  const ConsoleBackend& b = Backend();
  return b.repaint_wanted != nullptr ? b.repaint_wanted() : 0;
}
void ConsoleScreenSize(int* columns, int* rows) {
  const ConsoleBackend& b = Backend();
  *columns = 0;
  *rows = 0;
  if (b.screen_size != nullptr) b.screen_size(columns, rows);
}
