// The size a picture needs. When the screen is known to be smaller, a short
// request stands centred on it, in its own size, until the player makes it
// large enough or presses q or Escape. On output that is not a terminal the
// size is not known, and nothing waits.
#pragma once

// The battle screen stands on rows 0 to 10, and until the player's first
// Enter the messages under it reach row 15 (the Pawn strikes first and the
// hero stands: the cursor waits on row 15) or row 16 (it beats the hero at
// once: the closing prompt, and the cursor below it): no row scrolls off.
constexpr int kBattleNeedColumns = 80;
constexpr int kBattleNeedRows = 17;
constexpr int kFieldNeedColumns = 80;  // the field with its key hint
constexpr int kFieldNeedRows = 20;

enum ScreenSizeResult {
  kScreenSizeQuit = -1,   // q or Escape: the screen is blank, the program ends (status 0)
  kScreenSizeWaited = 0,  // it waited until the screen was large enough: the screen is blank
  kScreenSizeFits = 1,    // large enough at once: nothing was drawn
};

// Waits, when it must, for a screen of need_columns by need_rows.
int WaitForScreenSize(int need_columns, int need_rows);
