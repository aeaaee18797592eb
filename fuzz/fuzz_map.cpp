// The map reader fed a whole file's bytes, then the map drawn on the
// in-memory console: every cell is a byte, 0, or -1.
#include "field/map.h"
#include "fuzz_support.h"
#include "platform/memory/memory_console.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  FILE* file = InputStream(data, size);
  ReadFieldMap(file);
  fclose(file);
  for (auto& row : FieldMap)
    for (int32_t cell : row)
      if (cell < -1 || cell > 255 || cell == ' ') abort();
  ResetMemoryConsole(25, 0);
  UseConsoleBackend(&MemoryBackend());
  DrawFieldMap();
  if (memory_console.placements != kFieldRows * kFieldColumns) abort();
  return 0;
}
