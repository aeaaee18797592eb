// The console writer: the three operations that all drawing and all messages
// go through. Each write reaches the console back end at once; the terminal
// back end sends what came between two pauses in one go.
#pragma once

#include <cstdarg>

// Places the cursor at a 0-based column and row. A column or row outside
// 0..32767 (the signed 16-bit halves the console takes them in; a negative
// one, say) is rejected: the cursor stays where it was and the result is 0;
// otherwise 1.
int PlaceCursor(int column, int row);

// Writes the formatted text with no line break added.
void WriteFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text of a format and its values, as WriteFormatted writes it: cut at
// the buffer's end; its length, or -1 when it cannot be formatted.
int FormatText(char* text, int size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Writes the text followed by one line break.
void WriteLine(const char* text);
