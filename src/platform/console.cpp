#include "platform/console.h"

#include "platform/terminal.h"

namespace {
const ConsoleBackend* active_backend = nullptr;  // set on first use when no test installed one

const ConsoleBackend& Backend() {
  if (active_backend == nullptr) active_backend = &TerminalBackend();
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
