/*
 * Builds the bytes a terminal is sent: control sequences, line ends, and Shift_JIS characters
 * passed through or turned into UTF-8. The functions write into the caller's buffer, add no
 * terminating zero and return the byte count. Conversions share one iconv descriptor, so
 * OpenConversion must run before the first of them.
 */
#include "platform/conversion.h"

#include <iconv.h>
#include <string.h>

#include <cstdint>

#include "platform/widths.h"

namespace conversion {

namespace {

iconv_t to_utf8 = reinterpret_cast<iconv_t>(-1);  // opened once, CP932 to UTF-8
bool to_utf8_tried = false;                       // whether the open was attempted

// Converts one character; returns the byte count in out, 0 when it has none.
int Convert(const unsigned char* in, int in_count, char* out, int out_cap) {
  if (to_utf8 == reinterpret_cast<iconv_t>(-1)) return 0;
  char* src = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
  size_t src_left = static_cast<size_t>(in_count);
  char* dst = out;
  size_t dst_left = static_cast<size_t>(out_cap);
  // Back to the initial state, so nothing of an earlier failed character affects this one.
  iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
  if (iconv(to_utf8, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) || src_left != 0)
    return 0;
  return static_cast<int>(dst - out);
}

const char kPlaceholder[] = "\xEF\xBC\x9F";  // a full-width question mark

}  // namespace

void OpenConversion() {
  // A failed open is not tried again; Convert then returns 0 and its callers use their
  // substitutes.
  if (!to_utf8_tried) {
    to_utf8_tried = true;
    to_utf8 = iconv_open("UTF-8", "CP932");
  }
}

int Digits(int v, char* out) {
  char reversed[12];
  int n = 0;
  // Negative values print as 0. The digits come out last first, 305 as 503, and are turned round
  // below.
  unsigned u = v > 0 ? static_cast<unsigned>(v) : 0u;
  do {
    reversed[n++] = static_cast<char>('0' + static_cast<int>(u % 10u));
    u /= 10u;
  } while (u > 0 && n < 12);
  for (int k = 0; k < n; ++k) out[k] = reversed[n - 1 - k];
  return n;
}

int Sequence(char* seq, int n, char final_byte, bool one_is_default) {
  int k = 0;
  seq[k++] = '\x1b';
  seq[k++] = '[';
  // An omitted number means 1 to the terminal here, which saves a byte.
  if (!(one_is_default && n <= 1)) k += Digits(n, seq + k);
  seq[k++] = final_byte;
  return k;
}

int Placement(char* seq, int column, int row) {
  int k = 0;
  seq[k++] = '\x1b';
  seq[k++] = '[';
  // Terminal positions count from 1 and a missing one means 1: column 4, row 0 gives ESC [ ; 5 H,
  // and column 0, row 2 gives ESC [ 3 H.
  if (row > 0) k += Digits(row + 1, seq + k);
  if (column > 0) {
    seq[k++] = ';';
    k += Digits(column + 1, seq + k);
  }
  seq[k++] = 'H';
  return k;
}

int NextRowBytes(int line_feed_returns, char* out) {
  int n = 0;
  if (!line_feed_returns) out[n++] = '\r';
  out[n++] = '\n';
  return n;
}

int NarrowBytes(int sjis_terminal, unsigned char b, char* out) {
  if (b >= 0x20 && b < 0x7F) {
    out[0] = static_cast<char>(b);
    return 1;
  }
  if (b >= 0xA1 && b <= 0xDF) {  // half-width kana
    if (sjis_terminal) {
      out[0] = static_cast<char>(b);
      return 1;
    }
    // Convert may use up to 8 bytes, so out must have that room even for one character.
    int n = Convert(&b, 1, out, 8);
    if (n > 0) return n;
  }
  out[0] = '?';
  return 1;
}

int WideBytes(int sjis_terminal, const unsigned char pair[2], char* out, WideKind* kind) {
  if (sjis_terminal) {
    out[0] = static_cast<char>(pair[0]);
    out[1] = static_cast<char>(pair[1]);
    *kind = SjisPairIsWide(pair[0], pair[1]) ? kWideShown : kWideAmbiguous;
    return 2;
  }
  // Each pair's conversion is worked out once.
  static char converted[65536][4];
  static uint8_t converted_length[65536];  // 0: not yet; 255: no character
  const int index = pair[0] << 8 | pair[1];
  // Failures are remembered too, as 255: a pair asked for before OpenConversion would stay a
  // placeholder for the rest of the run.
  if (converted_length[index] == 0) {
    char utf8[8];
    int got = Convert(pair, 2, utf8, sizeof utf8);
    converted_length[index] = got > 0 && got <= 4 ? static_cast<uint8_t>(got) : 255;
    if (got > 0 && got <= 4) memcpy(converted[index], utf8, static_cast<size_t>(got));
  }
  int n = converted_length[index] == 255 ? 0 : converted_length[index];
  memcpy(out, converted[index], static_cast<size_t>(n));
  if (n == 0) {
    memcpy(out, kPlaceholder, 3);
    *kind = kWidePlaceholder;
    return 3;
  }
  *kind = SjisPairIsWide(pair[0], pair[1]) ? kWideShown : kWideAmbiguous;
  return n;
}

}  // namespace conversion
