// Turns the bytes a terminal sends for keys into the game's key codes,
// however the bytes of a key are spread over reads.
//
// - An arrow key (ESC [ A..D or ESC O A..D) is one key that KeyDecoderPop
//   gives as two codes, the prefix 224 and then 72 up, 80 down, 77 right or
//   75 left, and KeyDecoderPopKey as kKeyArrow plus the direction.
// - Every other escape sequence is one key that does nothing: it is dropped
//   whole, a mouse report (ESC [ M and its three bytes) included. A cursor
//   position report (ESC [ row ; column R) is noted for the back end.
// - Escape followed by a byte that starts no sequence is Alt and that key:
//   both are dropped. Escape followed by Escape drops the first.
// - A lone Escape becomes 27 once the caller says that nothing more follows
//   it (KeyDecoderSettle, after the settle time); an escape sequence cut off
//   then is dropped.
// - Every other byte is its own code.
// A burst of keys longer than the queue keeps the newest keys and every
// quit key (q, Q, Escape): the oldest other keys give way.
#pragma once

#include "platform/keys.h"

constexpr int kKeyArrow = 0x100;  // an arrow key as one key: kKeyArrow + its direction
constexpr int kKeyQueueMax = 256;
constexpr int kKeyPendingMax = 16;

struct KeyDecoder {
  unsigned char pending[kKeyPendingMax];  // an escape sequence not yet complete
  int pending_count;                      // its bytes
  int discarding;                         // 1: inside an overlong sequence, dropped to its end
  int codes[kKeyQueueMax];                // decoded keys, oldest at head
  int head;                               // next key to deliver
  int count;                              // keys waiting
  int split;          // 1: the head arrow's prefix is delivered, not its direction
  int reports;        // cursor position reports seen
  int report_row;     // the last one's row, 1-based
  int report_column;  // and its column
};

void KeyDecoderReset(KeyDecoder* d);
// Decodes the bytes; an escape sequence cut off at their end waits for more.
void KeyDecoderFeed(KeyDecoder* d, const unsigned char* bytes, int count);
// Nothing more follows for now: a waiting lone Escape stands for itself, a
// cut-off sequence is dropped.
void KeyDecoderSettle(KeyDecoder* d);
// 1 and the oldest code, or 0 when none waits.
int KeyDecoderPop(KeyDecoder* d, int* code);
// 1 and the oldest whole key (a byte, or kKeyArrow + a direction), or 0.
int KeyDecoderPopKey(KeyDecoder* d, int* key);
