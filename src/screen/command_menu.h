// The command menu: four slanted boxes down the left of the battle screen,
// each 3 rows below and 2 columns left of the one above, sliding in from the
// right one after another; then the four command names, one by one.
#pragma once

#include <cstdint>

extern int16_t menu_x;         // column origin of the boxes; 1 at rest
constexpr int16_t menu_y = 0;  // row origin of the menu

void DrawCommandBox(int16_t box);   // box 1 to 4, at the current menu_x
void EraseCommandBox(int16_t box);  // blanks over exactly what DrawCommandBox drew
void SlideInCommandBoxes();         // 25 frames a box, 2 columns a frame, 1 ms apart
void DrawCommandLabels();           // the names, 100 ms after each

// The four commands in the menu's order, box 1 to 4.
enum Command { kCommandFight, kCommandDefend, kCommandItem, kCommandFlee, kCommands };
// The labels at rest, with no pause: the menu drawn again whole after a stop
// or a resize.
void DrawCommandLabelsAtRest();
// The marker of the chosen command: ">" in the blank column before its label
// and "<" in the one after it, inside the box; on 0 blanks them again.
void DrawCommandMarker(int command, int on);
