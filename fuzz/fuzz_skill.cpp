// A skill reader fed a whole file's bytes.
#include "data/status.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  SkillInfo skill;
  memset(&skill, 0x5A, sizeof skill);
  skill.name[0] = 0;
  FILE* file = InputStream(data, size);
  ReadSkill(skill, file);
  fclose(file);
  ExpectTerminated(skill.name, sizeof skill.name);
  return 0;
}
