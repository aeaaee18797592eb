// Shared by the fuzz targets: the input as a read-only stream, and a check
// that a text field ends within its capacity.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline FILE* InputStream(const unsigned char* data, size_t size) {
  // fmemopen wants a buffer of at least one byte; an empty file is /dev/null.
  FILE* file =
      size == 0 ? fopen("/dev/null", "r") : fmemopen(const_cast<unsigned char*>(data), size, "r");
  if (file == nullptr) abort();
  return file;
}

inline void ExpectTerminated(const char* field, size_t capacity) {
  if (memchr(field, 0, capacity) == nullptr) abort();
}
