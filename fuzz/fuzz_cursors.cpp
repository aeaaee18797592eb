// One random run of writes, placements and clearings fed both to the terminal
// encoder and to the in-memory console. After every step the encoder's
// bytes, rendered by a small terminal of the tests' that knows nothing of
// the game's cursor model, must show what the in-memory console holds, the
// cursor included; and a lead byte must wait in both or in neither.
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/encoder.h"
#include "platform/memory/memory_console.h"
#include "terminal_renderer.h"

namespace {
std::string sent;  // what the encoder sent since the last step
void Collect(const char* bytes, int count) { sent.append(bytes, static_cast<size_t>(count)); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    ready = true;
    setlocale(LC_CTYPE, "C.UTF-8");
  }
  int rows = size > 0 ? 1 + data[0] % 30 : 25;
  TerminalOutput t;
  TerminalOutputInit(&t, Collect, kMemoryColumns, rows, 0);
  ResetMemoryConsole(rows, 0);
  TerminalRenderer terminal(kMemoryColumns, rows);
  // The encoder knows nothing of where a new terminal's cursor stands: it
  // starts with a clearing, as the programs do.
  TerminalOutputClear(&t);
  const ConsoleBackend& memory = MemoryBackend();
  memory.begin_screen();
  sent.clear();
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
    TerminalOutputFlush(&t);
    terminal.Feed(sent);
    sent.clear();
    std::string difference = CompareWithMemoryConsole(terminal);
    if (!difference.empty()) {
      fprintf(stderr, "the terminal shows what was not drawn: %s\n", difference.c_str());
      abort();
    }
    const CursorModel& a = t.cursor;
    const CursorModel& b = memory_console.cursor;
    if ((a.lone_lead_column >= 0) != (b.lone_lead_column >= 0)) abort();
  }
  return 0;
}
