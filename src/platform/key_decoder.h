// Turns the bytes a terminal sends for keys into the game's key codes. An
// arrow key (ESC [ A..D or ESC O A..D) is one key that KeyDecoderPop gives
// as two codes, the prefix 224 and then 72 up, 80 down, 77 right or 75 left,
// and KeyDecoderPopKey as kKeyArrow plus the direction. Other escape
// sequences are dropped whole. A lone Escape becomes 27 once the caller says
// that no more bytes follow it; every other byte is its own code.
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
  int count;                              // keys waiting (further keys are dropped when full)
  int split;  // 1: the head arrow's prefix is delivered, not its direction
};

void KeyDecoderReset(KeyDecoder* d);
// Decodes the bytes; an escape sequence cut off at their end waits for more.
void KeyDecoderFeed(KeyDecoder* d, const unsigned char* bytes, int count);
// No more bytes follow for now: a waiting escape stands for itself.
void KeyDecoderSettle(KeyDecoder* d);
// 1 and the oldest code, or 0 when none waits.
int KeyDecoderPop(KeyDecoder* d, int* code);
// 1 and the oldest whole key (a byte, or kKeyArrow + a direction), or 0.
int KeyDecoderPopKey(KeyDecoder* d, int* key);
