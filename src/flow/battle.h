// The battle program: the hero against the Pawn, both with SwordCut, the
// faster side first in every round, until one side is beaten. The turns and
// the screen are those of the piece in the battle (current_piece): the Pawn
// in the battle program, the piece whose turn it is in the field's, whose
// battle with choices (flow/battle_choice.h) calls the same turns.
#pragma once

#include "data/status.h"

// 1 when the piece in the battle is beaten, else 0.
int HeroTurn();
// 1 when the hero is beaten, else 0.
int EnemyTurn();
// What HeroTurn does once its character is read: the hero's blow with the
// skill, the victory and the level-up; 1 when the piece is beaten.
int HeroBlow(const SkillInfo& skill);

// Where the turns' messages go: to the console at the cursor, as formatted
// writes, while no sink is set; else each message, formatted, to the sink.
typedef void (*BattleMessageSink)(const char* text);
void SetBattleMessageSink(BattleMessageSink sink);

// The battle screen up to the banner: the command menu, the Enemy View frame,
// the group of the piece in the battle and the target-selection label.
void DrawBattleScreenBeforeBanner();
// The whole screen with the banner of the piece in the battle, as the field
// draws it; the cursor is left just after the banner.
void DrawBattleScreen();

// Rounds against the piece in the battle (the Pawn in the battle program)
// until one side is beaten: 1 when the hero won, 0 when it lost.
int FightPiece();
// "Press Enter" and one more character.
void ClosingPrompt();
// The same prompt; the character read (-1 at the end of the input).
int AskClosingPrompt();

// Loads the data files, draws the screen, runs the rounds and the closing
// prompt; returns the exit status, 0.
int RunBattleProgram();
