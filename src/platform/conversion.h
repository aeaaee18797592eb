// What a terminal is sent for the game's Shift_JIS characters, and the
// escape sequences that move its cursor: each worked out into a small array
// that the caller gives, its length returned, for the terminal encoder's
// writers to append. Shift_JIS is converted to UTF-8, or passes as it is
// when the terminal itself shows Shift_JIS (sjis_terminal).
#pragma once

namespace conversion {

// Opens the one conversion descriptor, on first use.
void OpenConversion();
// The digits of a number from 1, into out (at least 12 bytes); their count.
int Digits(int v, char* out);
// An escape sequence ESC [ <n> <final>, into seq (at least 16 bytes); its
// length. A number of 1 or less is left out where the terminal takes 1 for it.
int Sequence(char* seq, int n, char final_byte, bool one_is_default);
// An absolute placement, 0-based, in its shortest form, into seq (at least
// 32 bytes); its length.
int Placement(char* seq, int column, int row);
// What takes the terminal's cursor to the start of the next row, into out
// (at least 2 bytes); its length: a line feed, after a carriage return
// unless the terminal's output processing returns at a line feed.
int NextRowBytes(int line_feed_returns, char* out);
// What the terminal is sent for one narrow byte, into out (at least 8
// bytes); its length.
int NarrowBytes(int sjis_terminal, unsigned char b, char* out);
// How a double-byte character goes out.
enum WideKind {
  kWideShown,        // a character the terminal shows two cells wide
  kWideAmbiguous,    // one it may show one cell wide
  kWidePlaceholder,  // no character of the code page: a full-width question mark
};
// The bytes the terminal is sent for a pair, into out (at least 8 bytes);
// their length, and in *kind how it goes out.
int WideBytes(int sjis_terminal, const unsigned char pair[2], char* out, WideKind* kind);

}  // namespace conversion
