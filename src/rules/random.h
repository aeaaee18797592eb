// The game's random generator: state = state * 214013 + 2531011 (mod 2^32),
// each draw yields (state >> 16) & 0x7FFF, a value from 0 to 32767.
#pragma once

#include <cstdint>

extern uint32_t random_state;  // the generator's state

void SeedRandom(uint32_t seed);
int DrawRandom();
