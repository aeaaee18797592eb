// One random run of writes, placements and clearings fed both to the terminal
// encoder and to the in-memory console, the encoder flowing (as to a file) or
// keeping the picture (as on a terminal, with the shell writing over it now
// and then, as during a stop). After every step the encoder's bytes,
// rendered by a small terminal of the tests' that knows nothing of the
// game's cursor model, must show what the in-memory console holds (the
// cursor too, where the terminal is to show it); a terminal that may show
// ambiguous-width characters one cell wide or two must show the picture
// right either way; and a lead byte must wait in both or in neither.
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
TerminalPicture picture;

void Check(const TerminalRenderer& terminal, bool cursor) {
  std::string difference = CompareWithMemoryConsole(terminal, cursor);
  if (difference.empty()) return;
  fprintf(stderr,
          "the terminal (%d cells for an ambiguous character) shows what was not drawn: %s\n",
          terminal.ambiguous_cells, difference.c_str());
  abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    ready = true;
    setlocale(LC_CTYPE, "C.UTF-8");
  }
  const int rows = size > 0 ? 1 + data[0] % 30 : 25;
  // The encoder flows, or keeps the picture for a terminal that shows an
  // ambiguous-width character in a way not known, one cell wide, or two.
  const int way = size > 0 ? data[0] / 30 % 4 : 0;
  const bool kept = way > 0;
  const bool show_cursor = size > 1 && (data[1] & 1) != 0;
  TerminalOutput t;
  TerminalOutputInit(&t, Collect, kMemoryColumns, rows, 0);
  if (kept) {
    TerminalOutputKeep(&t, &picture);
    t.ambiguous = way == 1 ? kAmbiguousUnknown : way == 2 ? kAmbiguousNarrow : kAmbiguousWide;
    TerminalOutputShowCursor(&t, show_cursor ? 1 : 0);
  }
  ResetMemoryConsole(rows, 0);
  TerminalRenderer narrow(kMemoryColumns, rows), wide(kMemoryColumns, rows);
  narrow.ambiguous_cells = 1;
  // The encoder knows nothing of where a new terminal's cursor stands: it
  // starts with a clearing, as the programs do.
  TerminalOutputClear(&t);
  const ConsoleBackend& memory = MemoryBackend();
  memory.begin_screen();
  sent.clear();
  size_t i = 2;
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
    } else if (op == 0x41 && kept) {  // a stop: the shell writes over the picture
      TerminalOutputLoseCursor(&t);
      for (TerminalRenderer* r : {&narrow, &wide}) r->Feed("\r\n[1]+  Stopped\r\n$ fg\r\n");
    } else {  // a write of the next op - 0x40 bytes
      size_t n = op - 0x40u;
      if (n > size - i) n = size - i;
      const char* bytes = reinterpret_cast<const char*>(data + i);
      TerminalOutputText(&t, bytes, static_cast<int>(n));
      memory.write_bytes(bytes, static_cast<int>(n));
      i += n;
    }
    TerminalOutputFlush(&t);
    narrow.Feed(sent);
    wide.Feed(sent);
    sent.clear();
    const bool cursor = !kept || show_cursor;
    if (way != 2) Check(wide, cursor);
    if (way == 1 || way == 2) Check(narrow, cursor);
    const CursorModel& a = t.cursor;
    const CursorModel& b = memory_console.cursor;
    if ((a.lone_lead_column >= 0) != (b.lone_lead_column >= 0)) abort();
  }
  return 0;
}
