// The start of both programs: the twelve data files loaded, or the start-up
// failure stop when one of them cannot be read.
#pragma once

#include "data/data_file.h"

// Loads the hero, the six enemies and the five skills (or runs
// StartupFailure), sets current_hp to hp_max and seeds the generator from
// the clock.
void LoadGameData();

// The line on standard error that names the file (failure), then the four start-up
// failure lines and the wait until the whole-second clock has moved on by
// 30; then the process ends with status -1.
[[noreturn]] void StartupFailure(const DataFileFailure& failure);
// The four lines and the wait, without the end of the process.
void ShowStartupFailure();

// What the player reads after a save (SaveKeptFile, SaveHeroStatus), into
// out: nothing when it went where the file was read; one line that says
// where, the time it went to the player's own data folder instead; the
// lines that say why when it failed or kept another run's newer record.
// Each line ends with a line break. 1 when the adventure goes on, 0 when it
// ends there. Every save of the adventure says so through this.
int HowSaved(const SaveResult& result, char* out, int capacity);
// The same for the adventure's progress (SaveProgress in flow/adventure.h):
// its own lines when it failed or kept another run's newer progress.
int HowProgressSaved(const SaveResult& result, char* out, int capacity);
