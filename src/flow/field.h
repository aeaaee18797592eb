// The field program: the field, where the Pawn pursues the hero while the
// arrow keys move it, then the battle when the Pawn catches up.
#pragma once

extern const char* const kFieldMapFile;  // the shipped map, by bare name

// The exit status after a victory whose save failed.
constexpr int kSaveFailedStatus = 1;
// The exit status when standard input or output is not a terminal.
constexpr int kNoTerminalStatus = 2;

// Loads everything, plays the field and, on a meeting, the battle; saves the
// hero after a victory. Returns the exit status: 0, kSaveFailedStatus when
// the victory could not be saved (a line under the messages says why), or
// kNoTerminalStatus, touching no file, when there is no player's terminal.
int RunFieldProgram();
