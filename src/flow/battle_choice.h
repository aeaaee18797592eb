// The field's battle with choices: beside the battle program's round, not a
// part of it. At the hero's turn the player moves the marker over the four
// commands and chooses one; the blow, the pieces' turns and their texts are
// the battle program's (HeroBlow, EnemyTurn), the recovery and the defense
// boost are the rules' own operations, and every message goes to the log
// under the picture, which stays in view. Enter alone at every turn, the
// marker never moved, fights the battle program's round: the same messages
// and the same numbers, since nothing else draws from the generator.
#pragma once

#include "data/status.h"

enum ChoiceOutcome {
  kChoiceLost = 0,  // the hero was beaten
  kChoiceWon = 1,   // the piece was beaten
  kChoiceFled = 2,  // the hero got away: back to the field
  kChoiceQuit = 3,  // q at a size request that a resize brought: the program ends
};

// What a wait on the keys gives when q ended a size request meanwhile.
constexpr int kQuitCode = -2;

struct ChoiceBattle {
  int command;  // the marked command (Command, screen/command_menu.h); たたかう at the start
  int skill;    // the skill たたかう uses; SwordCut at the start
  int16_t piece_hp;    // the piece's hit points when the battle began, for the status line
  int choosing;        // 1 while the hero's turn waits on the player's keys
  int rounds;          // rounds begun
  int levelled_up;     // 1 when the victory brought a level-up
  int level_before;    // the hero's level when the battle began
  const char* prompt;  // what the help line asks once the battle is over; nullptr before
};
extern ChoiceBattle choice_battle;

// The field's battle against the piece in the battle, its screen already
// standing (DrawBattleScreen): the status line, the log and the help drawn
// under it, then rounds until one side is beaten or the hero flees. A defense
// boost that stands ends with the battle, its stat given back (with what a
// level-up grew on it).
int FightWithChoices();

// Draws the battle's whole picture again from its state: the screen at rest,
// the marker, the status line, the log and the help. After a stop or a
// resize, once the screen is large enough; 0 when q ended the size request.
int RepaintChoiceBattle();

// The battle's status line and help line drawn again from the state.
void DrawChoiceStatus();
// Adds a message to the battle's log (it is drawn at once).
void SayInBattle(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows the prompt on the help line (it stands there until the next battle).
void ShowBattlePrompt(const char* prompt);

// One key for the battle's choices and prompts, the keys polled in ticks of
// 10 ms: a stop or a resize meanwhile is taken up at the next tick, as the
// pursuit takes it up (the size request while the screen is too small, then
// the whole battle drawn again). The key's code, -1 once the keys have
// ended, kQuitCode when q ended a size request.
int WaitForBattleKey();
// Waits for Enter (or the end of the input): keys typed before the call are
// dropped first, so that only a key pressed once the prompt stands answers
// it. A repaint wanted meanwhile is made. The code of the key that answered,
// -1 at the end of the input, kQuitCode.
int WaitForEnterKey();
// 1 for the codes that choose: Enter as the terminal and the console give it.
int IsEnterKey(int code);
