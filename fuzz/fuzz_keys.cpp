// The key decoder fed any bytes in reads of any length, with pauses that
// settle a waiting Escape, Shift_JIS pairs on or off. Every code is a byte
// value or the arrow prefix.
#include "fuzz_support.h"
#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  KeyDecoder d;
  KeyDecoderReset(&d);
  if (size > 0) d.sjis_pairs = data[0] >> 7;  // as in a Shift_JIS terminal, or not
  size_t i = 0;
  while (i < size) {
    size_t n = data[i++] % 24;  // the next read's length
    if (n > size - i) n = size - i;
    KeyDecoderFeed(&d, data + i, static_cast<int>(n));
    i += n;
    if (n % 3 == 0) KeyDecoderSettle(&d);
    if (d.pending_count < 0 || d.pending_count >= kKeyPendingMax) abort();
    int code;
    while (KeyDecoderPop(&d, &code))
      if (code < 0 || code > 255) abort();
  }
  KeyDecoderSettle(&d);
  if (d.pending_count != 0) abort();
  return 0;
}
