// The battle program: the hero against the Pawn, both with SwordCut, the
// faster side first in every round, until one side is beaten. The turns and
// the screen are those of the piece in the battle (current_piece): the Pawn
// in the battle program, the piece whose turn it is in the field's.
#pragma once

// 1 when the piece in the battle is beaten, else 0.
int HeroTurn();
// 1 when the hero is beaten, else 0.
int EnemyTurn();

// Draws the whole battle screen with the group and the banner of the piece in
// the battle; the cursor is left just after the banner.
void DrawBattleScreen();

// Rounds against the piece in the battle (the Pawn, unless the field has moved
// on) until one side is beaten: 1 when the hero won, 0 when it lost.
int FightPawn();
// "Press Enter" and one more character.
void ClosingPrompt();
// The same prompt; the character read (-1 at the end of the input).
int AskClosingPrompt();

// Loads the data files, draws the screen, runs the rounds and the closing
// prompt; returns the exit status, 0.
int RunBattleProgram();
