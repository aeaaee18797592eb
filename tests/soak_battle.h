// One headless battle for the soak: random stats in the ranges of the shipped
// data, the whole screen and every round on the in-memory console, input at
// its end. Allocates nothing.
#pragma once

#include <cstdint>

struct SoakOutcome {
  int won;    // 1: the Pawn was beaten
  int sound;  // 1: the records agree with the outcome
  int blows;  // blows struck by both sides
};

SoakOutcome SoakBattle(uint32_t seed);

// The process's resident memory in kilobytes, from /proc/self/statm.
long ResidentKb();
