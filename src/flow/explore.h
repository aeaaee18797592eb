// The exploration program: the field, where the Pawn pursues the hero while
// the arrow keys move it, then the battle when the Pawn catches up.
#pragma once

#include "data/status.h"

extern const char* const kFieldMapFile;  // the shipped map, by bare name

// 1 when the enemy stands on the hero's position.
int EnemyMeetsHero(const EnemyStatus& enemy);

// One round: each pursuer (the Pawn) takes its pursuit move in turn. Returns 1
// as soon as one stands on the hero, without the later pursuers' moves.
int FieldRound();

// Set when q, Q or Escape came from the keyboard during the field.
extern int quit_requested;

// The exit status after a victory whose save failed.
constexpr int kSaveFailedStatus = 1;
// The exit status when standard input or output is not a terminal.
constexpr int kNoTerminalStatus = 2;

// Loads everything, plays the field and, on a meeting, the battle; saves the
// hero after a victory. Returns the exit status: 0, kSaveFailedStatus when
// the victory could not be saved (a line under the messages says why), or
// kNoTerminalStatus, touching no file, when there is no player's terminal.
int RunFieldProgram();
