// One random run of writes, placements and clearings fed both to the terminal
// encoder and to the in-memory console: after every step their cursors must
// stand on the same cell, and a lead byte must wait in both or in neither.
#include <clocale>
#include <cstddef>
#include <cstdlib>

#include "platform/encoder.h"
#include "platform/memory/memory_console.h"

namespace {
void Discard(const char*, int) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    ready = true;
    setlocale(LC_CTYPE, "C.UTF-8");
  }
  int rows = size > 0 ? 1 + data[0] % 30 : 25;
  TerminalOutput t;
  TerminalOutputInit(&t, Discard, kMemoryColumns, rows, 0);
  ResetMemoryConsole(rows, 0);
  const ConsoleBackend& memory = MemoryBackend();
  size_t i = 1;
  while (i < size) {
    unsigned char op = data[i++];
    if (op < 0x40) {  // a cursor placement from the next two bytes
      int column = i < size ? data[i++] : 0;
      int row = i < size ? data[i++] % 40 : 0;
      TerminalOutputPlace(&t, column, row);
      memory.place_cursor(column, row);
    } else if (op == 0x40) {
      TerminalOutputClear(&t);
      memory.begin_screen();
    } else {  // a write of the next op - 0x40 bytes
      size_t n = op - 0x40u;
      if (n > size - i) n = size - i;
      const char* bytes = reinterpret_cast<const char*>(data + i);
      TerminalOutputText(&t, bytes, static_cast<int>(n));
      memory.write_bytes(bytes, static_cast<int>(n));
      i += n;
    }
    const CursorModel& a = t.cursor;
    const CursorModel& b = memory_console.cursor;
    if (a.column != b.column || a.row != b.row) abort();
    if ((a.lone_lead_column >= 0) != (b.lone_lead_column >= 0)) abort();
    if (a.column < 0 || a.column >= a.width || a.row < 0 || a.row >= a.rows) abort();
  }
  return 0;
}
