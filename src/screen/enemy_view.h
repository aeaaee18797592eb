// The right-hand side of the battle screen: the "Enemy View" frame with the
// enemy group as repeated glyphs, the target-selection label that slides in
// under it, and the slanted name banner that slides in below the label.
#pragma once

#include <cstdint>

#include "data/status.h"

extern int16_t view_x;         // column origin of the Enemy View; 23 at rest
constexpr int16_t view_y = 0;  // row origin

void DrawEnemyViewFrame();
// The group pattern for count glyphs (1 to 7); any other count draws nothing.
void DrawEnemyGroup(const EnemyStatus& enemy, int16_t count);
void DrawNameBanner(const EnemyStatus& enemy);
void EraseNameBanner();
// The enemy's banner slides in from nine columns right of its rest, one
// column a frame; view_x is 23 again at the end.
void SlideInBanner(const EnemyStatus& enemy);
void SlideInNameBanner();    // always the Pawn's banner
void ShowTargetSelection();  // the label, one column a frame
// The target-selection label where its slide-in leaves it, with no pause.
void DrawTargetSelectionAtRest();
