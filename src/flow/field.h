// The field program: the adventure of the six pieces. On the field the piece
// whose turn it is pursues the hero while the arrow keys move it; when it
// catches up, the battle follows, and after a victory the next piece.
#pragma once

extern const char* const kFieldMapFile;  // the shipped map, by bare name

// The exit status after a victory whose save failed.
constexpr int kSaveFailedStatus = 1;
// The exit status when standard input or output is not a terminal.
constexpr int kNoTerminalStatus = 2;

// Loads everything and plays the pieces in turn: the field until the piece
// meets the hero, then the battle against it. After each victory the hero is
// saved and, until the King is beaten, the field comes back with the next
// piece; a defeat, q or Escape on the field, or the King beaten ends it.
// Returns the exit status: 0, kSaveFailedStatus when a victory could not be
// saved (a line under the messages says why; the adventure ends there), or
// kNoTerminalStatus, touching no file, when there is no player's terminal.
int RunFieldProgram();
