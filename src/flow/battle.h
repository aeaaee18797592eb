// The program's entry and the battle: the hero against the Pawn, both with
// SwordCut, the faster side first in every round, until one side is beaten.
#pragma once

#include <cstdint>

// 1 when the Pawn is beaten, else 0.
int HeroTurn();
// 1 when the hero is beaten, else 0.
int EnemyTurn();

// The four start-up failure lines and the wait until the whole-second clock
// has moved on by 30; then the process ends with status -1.
[[noreturn]] void StartupFailure();
// StartupFailure without the end of the process.
void ShowStartupFailure();

// Draws the whole battle screen; the cursor is left just after the banner.
void DrawBattleScreen();

// Loads the twelve data files (or runs StartupFailure), sets current_hp to
// hp_max and seeds the generator from the clock.
void LoadGameData();
// Rounds until one side is beaten: 1 when the hero won, 0 when it lost.
int FightPawn();
// "Press Enter" and one more character.
void ClosingPrompt();

// The battle program: loads the data files, draws the screen, runs the
// rounds and the closing prompt; returns the exit status, 0.
int RunBattleProgram();
