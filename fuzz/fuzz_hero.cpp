// The hero reader fed a whole file's bytes.
#include "data/status.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  hero = HeroStatus{};
  FILE* file = InputStream(data, size);
  ReadHeroStatus(file);
  fclose(file);
  ExpectTerminated(hero.name, sizeof hero.name);
  return 0;
}
