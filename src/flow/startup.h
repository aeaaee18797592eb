// The start of both programs: the twelve data files loaded, or the start-up
// failure stop when one of them cannot be read.
#pragma once

// Loads the hero, the six enemies and the five skills (or runs
// StartupFailure), sets current_hp to hp_max and seeds the generator from
// the clock.
void LoadGameData();

// The line on standard error that names the file, then the four start-up
// failure lines and the wait until the whole-second clock has moved on by
// 30; then the process ends with status -1.
[[noreturn]] void StartupFailure();
// The four lines and the wait, without the end of the process.
void ShowStartupFailure();
