// The battle program: the hero against the Pawn, both with SwordCut, the
// faster side first in every round, until one side is beaten.
#pragma once

// 1 when the Pawn is beaten, else 0.
int HeroTurn();
// 1 when the hero is beaten, else 0.
int EnemyTurn();

// Draws the whole battle screen; the cursor is left just after the banner.
void DrawBattleScreen();

// Rounds until one side is beaten: 1 when the hero won, 0 when it lost.
int FightPawn();
// "Press Enter" and one more character.
void ClosingPrompt();

// Loads the data files, draws the screen, runs the rounds and the closing
// prompt; returns the exit status, 0.
int RunBattleProgram();
