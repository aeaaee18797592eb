// What the Windows console back end writes for a text, apart from the
// console, so that it can be tested: the UTF-16 of a write at column 0 of a
// row (line breaks as they are; no placement can happen within one write).
#pragma once

// The UTF-16 units, at most capacity of them; their count.
int ConsoleTextUtf16(const char* bytes, int count, wchar_t* text, int capacity);
