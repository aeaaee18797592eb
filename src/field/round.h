// The field's round and its picture: the pursuers move one after another,
// and the picture shows the map, the key hint and every figure where it
// stands.
#pragma once

#include "data/status.h"
#include "field/pursuit.h"

// 1 when the enemy stands on the hero's position.
int EnemyMeetsHero(const EnemyStatus& enemy);
// 1 when a pursuer stands on the hero's position.
int PursuerMeetsHero();

// What a round gives, as flags: kRoundMet, and the PursuitEvent flags of its waits.
constexpr int kRoundMet = 4;  // a pursuer stands on the hero (no later pursuer moved)

// One round: each pursuer (the Pawn) takes its pursuit move in turn, until
// one stands on the hero or the pursuit ended.
int FieldRound(RepaintFn repaint = nullptr);

// The field's whole picture from the state it shows.
void DrawFieldPicture();
