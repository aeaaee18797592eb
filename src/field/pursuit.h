// One pursuit move of an enemy: up to two steps toward the hero, the
// horizontal part first, each after a wait of 13 keyboard ticks of 10 ms
// during which the keys move the hero.
#pragma once

#include "data/status.h"

void ChaseHero(EnemyStatus& enemy);
// One tick: a waiting key code goes to MoveHero; then 10 ms of sleep.
void PollTick();
// 13 ticks.
void PursuitWait();
