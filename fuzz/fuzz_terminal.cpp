// The terminal back end's encoder fed any bytes as a run of writes and cursor
// placements. What reaches the terminal may hold no control byte but the line
// break, the carriage return and the escape sequences the encoder itself
// makes (cursor placement, column moves, the clearing of the screen, the
// erasing of cells), and the way out is such bytes too.
#include <clocale>

#include "fuzz_support.h"
#include "platform/encoder.h"

namespace {

void CheckOutput(const char* bytes, int count) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
  for (int i = 0; i < count; ++i) {
    if (s[i] == 0x1B) {
      if (i + 1 >= count || s[i + 1] != '[') abort();
      int j = i + 2;
      while (j < count && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
      if (j >= count || (s[j] != 'H' && s[j] != 'G' && s[j] != 'J' && s[j] != 'X')) abort();
      i = j;
    } else if ((s[i] < 0x20 && s[i] != '\n' && s[i] != '\r') || s[i] == 0x7F) {
      abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    ready = true;
    setlocale(LC_CTYPE, "C.UTF-8");
  }
  TerminalOutput t;
  TerminalOutputInit(&t, CheckOutput, 80, 25, size > 0 && data[0] == 0xFF);
  size_t i = 0;
  while (i < size) {
    unsigned char op = data[i++];
    if (op < 0x40) {  // a cursor placement from the next two bytes
      int column = i < size ? data[i++] : 0;
      int row = i < size ? data[i++] : 0;
      TerminalOutputPlace(&t, column, row);
    } else if (op == 0x40) {
      TerminalOutputClear(&t);
    } else if (op == 0x41) {  // an erasure of cells at a place
      int column = i < size ? data[i++] : 0;
      int row = i < size ? data[i++] : 0;
      int cells = i < size ? data[i++] : 0;
      TerminalOutputErase(&t, column, row, cells);
    } else {  // a write of the next op - 0x40 bytes
      size_t n = op - 0x41;
      if (n > size - i) n = size - i;
      TerminalOutputText(&t, reinterpret_cast<const char*>(data + i), static_cast<int>(n));
      i += n;
    }
    if (t.cursor.column < 0 || t.cursor.column >= t.cursor.width) abort();
  }
  TerminalOutputFlush(&t);
  char end[32];
  CheckOutput(end, TerminalOutputEndBytes(&t, end));
  return 0;
}
