// One pursuit move of an enemy: up to two steps toward the hero, the
// horizontal part first, each after a wait of 13 keyboard ticks of 10 ms
// during which the keys move the hero.
#pragma once

#include "data/status.h"

// What the waits of a pursuit met, for the caller to act on, as flags.
enum PursuitEvent {
  kPursuitQuitKey = 1,  // q, Q or Escape was read (the move went on to its end)
  kPursuitEnded = 2,    // the repaint ended the program's pursuit (no step after it)
};

// Draws the whole picture again after it may have been spoiled (a stop, a
// resize); kPursuitEnded when the player chose to end instead, else 0.
typedef int (*RepaintFn)();

// Takes the enemy's move; the flags of what its waits met.
int ChaseHero(EnemyStatus& enemy, RepaintFn repaint = nullptr);
// A tick's poll: the picture drawn again when the console says it may have
// been spoiled; a waiting key code goes to MoveHero. The flags of what it
// met. Its 10 ms of sleep follow in PursuitWait, which sleeps through the
// ticks whose poll would find nothing.
int PollTick(RepaintFn repaint = nullptr);
// 13 ticks, each a poll and 10 ms of sleep, fewer when the pursuit ended;
// the flags of what they met.
int PursuitWait(RepaintFn repaint = nullptr);
