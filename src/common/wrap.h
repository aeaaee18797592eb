// Two's complement reductions, written out so that no conversion depends on
// the implementation: the value's low bits read as a signed number.
#pragma once

#include <cstdint>

inline int32_t ToSigned32(uint32_t v) {
  return v <= 0x7FFFFFFFu ? static_cast<int32_t>(v)
                          : static_cast<int32_t>(v - 0x80000000u) - 0x7FFFFFFF - 1;
}

inline int16_t ToSigned16(uint32_t v) {
  v &= 0xFFFFu;
  return static_cast<int16_t>(v <= 0x7FFFu ? static_cast<int32_t>(v)
                                           : static_cast<int32_t>(v) - 65536);
}

// Signed 32-bit sum, difference and product that wrap modulo 2^32.
inline int32_t Add32(int32_t a, int32_t b) {
  return ToSigned32(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Sub32(int32_t a, int32_t b) {
  return ToSigned32(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t Mul32(int32_t a, int32_t b) {
  return ToSigned32(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
