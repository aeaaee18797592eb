// Shift_JIS (code page 932) byte classes. Every text of the game is held in
// this encoding; a lead byte followed by a trail byte is one double-byte
// character, two console columns wide. Everything else is one byte, one column.
#pragma once

inline bool IsSjisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool IsSjisTrail(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Columns that a zero-terminated Shift_JIS text covers on the console.
inline int SjisWidth(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int width = 0;
  while (*p != 0) {
    if (IsSjisLead(p[0]) && IsSjisTrail(p[1])) {
      width += 2;
      p += 2;
    } else {
      width += 1;
      p += 1;
    }
  }
  return width;
}
