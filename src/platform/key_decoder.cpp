#include "platform/key_decoder.h"

namespace {

void Push(KeyDecoder* d, int code) {
  if (d->count == kKeyQueueMax) return;
  d->codes[(d->head + d->count) % kKeyQueueMax] = code;
  ++d->count;
}

int Arrow(unsigned char final_byte) {
  switch (final_byte) {
    case 'A':
      return kKeyUp;
    case 'B':
      return kKeyDown;
    case 'C':
      return kKeyRight;
    case 'D':
      return kKeyLeft;
    default:
      return -1;
  }
}

enum Scan { kDone, kIncomplete };

// Decodes the escape sequence at s[0] == ESC; sets *used to the bytes it took.
Scan Escape(KeyDecoder* d, const unsigned char* s, int n, int* used) {
  if (n < 2) return kIncomplete;
  if (s[1] == 'O') {  // SS3: one final byte
    if (n < 3) return kIncomplete;
    int code = Arrow(s[2]);
    if (code >= 0) Push(d, kKeyArrow + code);
    *used = 3;
    return kDone;
  }
  if (s[1] == '[') {  // CSI: parameter and intermediate bytes, then a final byte
    int i = 2;
    while (i < n && s[i] >= 0x20 && s[i] <= 0x3F) ++i;
    if (i == n) {
      if (n >= kKeyPendingMax) {  // too long to be a key: drop it to its end
        d->discarding = 1;
        *used = n;
        return kDone;
      }
      return kIncomplete;
    }
    if (s[i] >= 0x40 && s[i] <= 0x7E) {
      int code = i == 2 ? Arrow(s[i]) : -1;
      if (code >= 0) Push(d, kKeyArrow + code);
      *used = i + 1;
      return kDone;
    }
    *used = i;  // a broken sequence: drop it, the byte that broke it is read anew
    return kDone;
  }
  Push(d, kKeyEscape);  // Escape followed by another key
  *used = 1;
  return kDone;
}

void Decode(KeyDecoder* d, const unsigned char* s, int n) {
  int i = 0;
  while (i < n) {
    if (d->discarding) {
      if (s[i] >= 0x20 && s[i] <= 0x7E) {
        if (s[i] >= 0x40) d->discarding = 0;  // its final byte
        ++i;
        continue;
      }
      d->discarding = 0;
    }
    if (s[i] != kKeyEscape) {
      Push(d, s[i]);
      ++i;
      continue;
    }
    int used = 0;
    if (Escape(d, s + i, n - i, &used) == kIncomplete) {
      for (int k = i; k < n; ++k) d->pending[d->pending_count++] = s[k];
      return;
    }
    i += used;
  }
}

}  // namespace

void KeyDecoderReset(KeyDecoder* d) {
  d->pending_count = 0;
  d->discarding = 0;
  d->head = 0;
  d->count = 0;
  d->split = 0;
}

void KeyDecoderFeed(KeyDecoder* d, const unsigned char* bytes, int count) {
  // Work through the pending bytes and the new ones as one run, a piece at a
  // time so that the run never passes the pending buffer's size.
  unsigned char run[kKeyPendingMax * 2];
  while (count > 0) {
    int n = d->pending_count;
    for (int k = 0; k < n; ++k) run[k] = d->pending[k];
    int take = count < kKeyPendingMax ? count : kKeyPendingMax;
    for (int k = 0; k < take; ++k) run[n + k] = bytes[k];
    d->pending_count = 0;
    Decode(d, run, n + take);
    bytes += take;
    count -= take;
  }
}

void KeyDecoderSettle(KeyDecoder* d) {
  while (d->pending_count > 0) {
    unsigned char run[kKeyPendingMax];
    int n = d->pending_count;
    for (int k = 0; k < n; ++k) run[k] = d->pending[k];
    d->pending_count = 0;
    Push(d, kKeyEscape);  // the Escape alone; what followed it is read as keys
    Decode(d, run + 1, n - 1);
  }
}

int KeyDecoderPop(KeyDecoder* d, int* code) {
  if (d->count == 0) return 0;
  int key = d->codes[d->head];
  if (key >= kKeyArrow && !d->split) {
    d->split = 1;
    *code = kKeyPrefix;
    return 1;
  }
  KeyDecoderPopKey(d, &key);
  *code = key >= kKeyArrow ? key - kKeyArrow : key;
  return 1;
}

int KeyDecoderPopKey(KeyDecoder* d, int* key) {
  if (d->count == 0) return 0;
  *key = d->codes[d->head];
  d->head = (d->head + 1) % kKeyQueueMax;
  --d->count;
  d->split = 0;
  return 1;
}
