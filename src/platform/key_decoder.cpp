#include "platform/key_decoder.h"

#include "common/sjis.h"

namespace {

constexpr unsigned char kCtrlD = 0x04;

bool IsQuit(int key) { return key < kKeyArrow && IsQuitKey(key); }

void Push(KeyDecoder* d, int key) {
  if (d->count == kKeyQueueMax) {
    // Full: the oldest key that is no quit key gives way (not the head
    // arrow whose prefix is out already); with none, the new key goes.
    int drop = -1;
    for (int k = d->split ? 1 : 0; k < d->count && drop < 0; ++k)
      if (!IsQuit(d->codes[(d->head + k) % kKeyQueueMax])) drop = k;
    if (drop < 0) return;
    for (int k = drop; k + 1 < d->count; ++k)
      d->codes[(d->head + k) % kKeyQueueMax] = d->codes[(d->head + k + 1) % kKeyQueueMax];
    --d->count;
  }
  d->codes[(d->head + d->count) % kKeyQueueMax] = key;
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

// The keys a terminal sends as ESC O and one byte: the arrows, Home, End and
// F1 to F4.
bool IsSs3Key(unsigned char b) {
  return Arrow(b) >= 0 || b == 'H' || b == 'F' || (b >= 'P' && b <= 'S');
}

// A cursor position report's two numbers, from the bytes between ESC [ and R.
bool ReadReport(const unsigned char* p, int n, int* row, int* column) {
  int numbers[2] = {0, 0}, which = 0;
  bool digits = false;
  for (int i = 0; i < n; ++i) {
    if (p[i] >= '0' && p[i] <= '9') {
      if (numbers[which] < 100000) numbers[which] = numbers[which] * 10 + (p[i] - '0');
      digits = true;
    } else if (p[i] == ';' && which == 0) {
      which = 1;
    } else {
      return false;
    }
  }
  if (!digits || which != 1) return false;
  *row = numbers[0];
  *column = numbers[1];
  return true;
}

enum Scan { kDone, kIncomplete };

// Decodes the escape sequence at s[0] == ESC; sets *used to the bytes it took.
Scan Escape(KeyDecoder* d, const unsigned char* s, int n, int* used) {
  if (n < 2) return kIncomplete;
  if (s[1] == 'O') {  // SS3: one final byte
    if (n < 3) return kIncomplete;
    if (!IsSs3Key(s[2])) {  // Alt+O: dropped, and the byte after it is read anew
      *used = 2;
      return kDone;
    }
    int code = Arrow(s[2]);
    if (code >= 0) Push(d, kKeyArrow + code);
    *used = 3;
    return kDone;
  }
  if (s[1] == '[') {              // CSI: parameter and intermediate bytes, then a final byte
    if (n >= 3 && s[2] == 'M') {  // a mouse report: three bytes follow
      if (n < 6) return kIncomplete;
      *used = 6;
      return kDone;
    }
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
      int row, column;
      if (s[i] == 'R' && ReadReport(s + 2, i - 2, &row, &column)) {
        d->report_row = row;
        d->report_column = column;
        ++d->reports;
      }
      *used = i + 1;
      return kDone;
    }
    *used = i;  // a broken sequence: drop it, the byte that broke it is read anew
    return kDone;
  }
  // Escape and another key: Alt and that key, dropped; before another
  // Escape or the end key, the first one is dropped alone. Alt and a
  // double-byte character: its trail byte goes too.
  if (d->sjis_pairs && IsSjisLead(s[1])) {
    if (n < 3) {
      d->lead_waiting = 1;
      *used = 2;
      return kDone;
    }
    *used = IsSjisTrail(s[2]) ? 3 : 2;
    return kDone;
  }
  *used = s[1] == 0x1B || (s[1] == kCtrlD && d->end_key) ? 1 : 2;
  return kDone;
}

void Decode(KeyDecoder* d, const unsigned char* s, int n) {
  int i = 0;
  while (i < n && !d->ended) {
    if (d->lead_waiting) {  // the trail byte of a pair goes with its lead byte
      d->lead_waiting = 0;
      if (IsSjisTrail(s[i])) ++i;
      continue;
    }
    if (d->sjis_pairs && IsSjisLead(s[i])) {
      d->lead_waiting = 1;
      ++i;
      continue;
    }
    if (d->discarding) {
      if (s[i] >= 0x20 && s[i] <= 0x7E) {
        if (s[i] >= 0x40) d->discarding = 0;  // its final byte
        ++i;
        continue;
      }
      d->discarding = 0;
    }
    if (s[i] == kCtrlD && d->end_key) {
      KeyDecoderEnd(d);
      return;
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
  d->reports = 0;
  d->report_row = 0;
  d->report_column = 0;
  d->sjis_pairs = 0;
  d->lead_waiting = 0;
  d->end_key = 0;
  d->ended = 0;
}

void KeyDecoderEnd(KeyDecoder* d) {
  if (d->ended) return;
  KeyDecoderSettle(d);
  d->lead_waiting = 0;
  d->discarding = 0;
  Push(d, kKeyEscape);
  d->ended = 1;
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
  if (d->pending_count == 1) Push(d, kKeyEscape);  // the Escape alone
  d->pending_count = 0;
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
