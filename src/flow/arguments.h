// What the two programs are started with. No argument: the game, as it has
// always started. --help (also -h, and /? on Windows): what the program is,
// how to play it, where it looks for its files and where it saves, in
// Japanese; --version: its name, version and license. Anything else: one
// line on standard error and status 2.
#pragma once

enum GameProgram {
  kBattleProgram = 0,  // the battle against the Pawn
  kFieldProgram = 1,   // the field's adventure
};

// The status the program is to end with after answering its arguments, or
// kPlayTheGame when there are none. The answers go through the console
// writer; the console back end must be installed.
constexpr int kPlayTheGame = -1;
int AnswerArguments(int argc, const char* const* argv, int program);

// The name the program was started by: the last part of argv[0], without
// ".exe" on Windows; the default name when there is none.
void ProgramName(const char* argv0, int program, char* name, int size);
