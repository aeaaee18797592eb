// The size a picture needs. When the screen is known to be smaller, a short
// request stands centred on it, in its own size, until the player makes it
// large enough or presses q (the program then ends with status 0, nothing
// saved). On output that is not a terminal the size is not known, and
// nothing waits.
#pragma once

constexpr int kBattleNeedColumns = 80;  // the battle screen
constexpr int kBattleNeedRows = 12;
constexpr int kFieldNeedColumns = 80;  // the field with its key hint
constexpr int kFieldNeedRows = 20;

// 1 when the screen is large enough, at once or after a wait (which leaves
// the screen blank); 0 when it waited, so that a picture must be drawn anew.
int WaitForScreenSize(int columns, int rows);
