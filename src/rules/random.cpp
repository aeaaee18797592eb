/*
 * Every draw advances one global state, so equal seeds give equal sequences.
 */
#include "rules/random.h"

uint32_t random_state = 1;

void SeedRandom(uint32_t seed) { random_state = seed; }

int DrawRandom() {
  random_state = random_state * 214013u + 2531011u;
  return static_cast<int>((random_state >> 16) & 0x7FFFu);
}
