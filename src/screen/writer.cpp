#include "screen/writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/console.h"

int PlaceCursor(int column, int row) {
  // The console takes the column and the row as signed 16-bit halves.
  if (column < 0 || row < 0 || column > 32767 || row > 32767) return 0;
  ConsolePlaceCursor(column, row);
  return 1;
}

int FormatText(char* text, int size, const char* format, va_list args) {
  int n = vsnprintf(text, static_cast<size_t>(size), format, args);
  if (n < 0) return -1;
  return n >= size ? size - 1 : n;
}

void WriteFormatted(const char* format, ...) {
  char text[512];  // the longest message with its values is far shorter
  va_list args;
  va_start(args, format);
  int n = FormatText(text, static_cast<int>(sizeof text), format, args);
  va_end(args);
  if (n >= 0) ConsoleWrite(text, n);
}

void WriteLine(const char* text) {
  ConsoleWrite(text, static_cast<int>(strlen(text)));
  ConsoleWrite("\n", 1);
}
