// One step of a figure on the field: a row up or down, or two columns left
// or right (every figure is one double-byte character), tested against the
// walls of the map and redrawn. Figures never block one another.
#pragma once

#include "data/status.h"
#include "platform/keys.h"

// 1 when a figure at column x, row y may step in the code's direction (any
// other code: 1).
int CanStepFrom(int code, int x, int y);
// The same for the hero and for an enemy where they stand.
int CanHeroMove(int code);
int CanEnemyMove(int code, const EnemyStatus& enemy);

// Steps the hero's token "●" when the code is a direction and the way is free.
void MoveHero(int code);

// Each steps the enemy's glyph and gives 1, or gives 0 when blocked.
int StepEnemyUp(EnemyStatus& enemy);
int StepEnemyDown(EnemyStatus& enemy);
int StepEnemyLeft(EnemyStatus& enemy);
int StepEnemyRight(EnemyStatus& enemy);
