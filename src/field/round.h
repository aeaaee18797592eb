// The field's round and its picture: the piece whose turn it is
// (current_piece) pursues the hero, and the picture shows the map, the key
// hint beside it and the two figures where they stand.
#pragma once

#include "data/status.h"
#include "field/pursuit.h"

// 1 when the enemy stands on the hero's position.
int EnemyMeetsHero(const EnemyStatus& enemy);
// 1 when the piece whose turn it is stands on the hero's position.
int PursuerMeetsHero();

// What a round gives, as flags: kRoundMet, and the PursuitEvent flags of its waits.
constexpr int kRoundMet = 4;  // the pursuer stands on the hero

// One round: the piece whose turn it is takes its pursuit move.
int FieldRound(RepaintFn repaint = nullptr);

// The key hint stands beside the map, from this column, on rows 1 to 6; no
// line of it reaches past column 78, so it never wraps on 80 columns.
constexpr int kHintColumn = 56;
constexpr int kHintWidth = 23;

// The field's whole picture from the state it shows: the map, the key hint
// (the keys; which piece pursues, its place in the order of the six; the
// hero's level and hit points), the hero and the pursuer.
void DrawFieldPicture();
// Blanks what the key hint shows on one row, so that it goes with the map
// when a wipe covers the map's row.
void EraseFieldHint(int row);
