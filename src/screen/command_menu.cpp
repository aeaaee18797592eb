#include "screen/command_menu.h"

#include "platform/console.h"
#include "screen/animation.h"
#include "screen/writer.h"

int16_t menu_x = 1;

namespace {

// Box k's lines: the top line stands 2 columns right of the other two, and
// the whole box 2 * (4 - k) columns right of box 4.
void BoxLines(int16_t box, const char* top, const char* middle, const char* bottom) {
  int s = 2 * (4 - box);
  int row = menu_y + 3 * (box - 1);
  PlaceCursor(menu_x + s + 2, row);
  WriteFormatted("%s", top);
  PlaceCursor(menu_x + s, row + 1);
  WriteFormatted("%s", middle);
  PlaceCursor(menu_x + s, row + 2);
  WriteFormatted("%s", bottom);
}

const char* const kLabels[4] = {"たたかう", "ぼうぎょ", "アイテム", "にげる"};

}  // namespace

void DrawCommandBox(int16_t box) {
  BoxLines(box, "＿＿＿＿＿＿", "／          ／", "￣￣￣￣￣￣");
}

void EraseCommandBox(int16_t box) {
  BoxLines(box, "            ", "              ", "            ");
}

void SlideInCommandBoxes() {
  menu_x = static_cast<int16_t>(menu_x + 48);
  for (int16_t box = 1; box <= 4; ++box) {
    for (int frame = 0; frame < 25; ++frame) {
      DrawCommandBox(box);
      AnimationPause(1);
      if (menu_x != 1) EraseCommandBox(box);  // the frame drawn at rest stays
      menu_x = static_cast<int16_t>(menu_x - 2);
    }
    menu_x = static_cast<int16_t>(menu_x + (box < 4 ? 50 : 2));
  }
}

void DrawCommandLabels() {
  int column = 10;  // fixed: it does not follow menu_x
  int row = menu_y + 1;
  PlaceCursor(column, row);
  for (const char* label : kLabels) {
    WriteFormatted("%s", label);
    column -= 2;
    row += 3;
    PlaceCursor(column, row);
    AnimationPause(100);
  }
}

namespace {

// The label of a command stands 3 columns right of its box's middle line.
int LabelColumn(int command) { return menu_x + 2 * (3 - command) + 3; }
int LabelRow(int command) { return menu_y + 3 * command + 1; }
int LabelWidth(int command) { return command == kCommandFlee ? 6 : 8; }

}  // namespace

void DrawCommandLabelsAtRest() {
  for (int command = 0; command < kCommands; ++command) {
    PlaceCursor(LabelColumn(command), LabelRow(command));
    WriteFormatted("%s", kLabels[command]);
  }
}

void DrawCommandMarker(int command, int on) {
  if (command < 0 || command >= kCommands) return;
  PlaceCursor(LabelColumn(command) - 1, LabelRow(command));
  WriteFormatted("%s", on ? ">" : " ");
  PlaceCursor(LabelColumn(command) + LabelWidth(command), LabelRow(command));
  WriteFormatted("%s", on ? "<" : " ");
}
