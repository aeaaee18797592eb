// One pursuit move of an enemy: up to two steps toward the hero, the
// horizontal part first, each after a wait of 13 keyboard ticks of 10 ms
// during which the keys move the hero.
#pragma once

#include "data/status.h"

void ChaseHero(EnemyStatus& enemy);
// Every key code that the ticks have read since the flow last cleared it,
// as a flag by code (0 to 255), for the flow to look at between pursuit moves.
extern unsigned char pursuit_keys_read[256];
// Draws the field's whole picture again; set by the field's flow while the
// field stands, nullptr otherwise.
extern void (*repaint_field)();
// One tick: the picture drawn again when it may have been spoiled (a stop, a
// resize); a waiting key code goes to MoveHero; then 10 ms of sleep.
void PollTick();
// 13 ticks.
void PursuitWait();
