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
// - With Shift_JIS pairs on (the terminal's codeset is Shift_JIS, and the
//   keys are polled), a lead byte takes its trail byte with it, however
//   the two are spread over reads, and the pair does nothing, as a typed
//   double-byte character does at the Windows console: its trail byte is
//   never read as a key of its own. A lead byte followed by a byte that is
//   no trail byte is dropped alone.
// - With the end key on (the keys of a terminal are polled), Ctrl-D ends
//   the input, as it ends a line's: what came before it is decoded, one
//   Escape stands for the end (a quit key, as the screens that poll keys
//   take it), and every later byte is dropped. KeyDecoderEnd does the same
//   when the input itself ends.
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
  int sjis_pairs;     // 1: Shift_JIS lead and trail bytes are taken as one pair that does nothing
  int lead_waiting;   // 1: a lead byte ended the last bytes fed; its trail byte comes next
  int end_key;        // 1: Ctrl-D ends the input
  int ended;          // 1: the input has ended; nothing more is decoded
};

// Empties the decoder; Shift_JIS pairs and the end key are off.
void KeyDecoderReset(KeyDecoder* d);
// Decodes the bytes; an escape sequence cut off at their end waits for more.
void KeyDecoderFeed(KeyDecoder* d, const unsigned char* bytes, int count);
// Nothing more follows for now: a waiting lone Escape stands for itself, a
// cut-off sequence is dropped.
void KeyDecoderSettle(KeyDecoder* d);
// The input ended: what waits settles, and one Escape stands for the end.
void KeyDecoderEnd(KeyDecoder* d);
// 1 and the oldest code, or 0 when none waits.
int KeyDecoderPop(KeyDecoder* d, int* code);
// 1 and the oldest whole key (a byte, or kKeyArrow + a direction), or 0.
int KeyDecoderPopKey(KeyDecoder* d, int* key);
