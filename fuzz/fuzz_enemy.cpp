// An enemy reader fed a whole file's bytes; the records on either side of
// the one being read must stay untouched.
#include "data/status.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static EnemyStatus around[3];
  memset(around, 0x5A, sizeof around);
  around[1].name[0] = 0;
  around[1].glyph[0] = 0;
  FILE* file = InputStream(data, size);
  ReadEnemyStatus(around[1], file);
  fclose(file);
  ExpectTerminated(around[1].name, sizeof around[1].name);
  ExpectTerminated(around[1].glyph, sizeof around[1].glyph);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(around);
  for (size_t i = 0; i < sizeof(EnemyStatus); ++i)
    if (bytes[i] != 0x5A || bytes[2 * sizeof(EnemyStatus) + i] != 0x5A) abort();
  return 0;
}
