#include "screen/enemy_view.h"

#include <cstdio>

#include "platform/console.h"
#include "screen/animation.h"
#include "screen/writer.h"

int16_t view_x = 23;

namespace {

void TextAt(int column, int row, const char* text) {
  PlaceCursor(view_x + column, view_y + row);
  WriteFormatted("%s", text);
}

struct GroupLine {
  int column;  // relative to view_x
  int row;     // relative to view_y
  int glyphs;  // how many glyphs the line shows; 0 ends a pattern
  int gap;     // blanks between two of them
};

// Each pattern's lines are centred on the frame's inside for a 2-column glyph.
const GroupLine kGroups[7][3] = {
    {{11, 3, 1, 0}},
    {{9, 3, 2, 2}},
    {{9, 2, 2, 2}, {11, 4, 1, 0}},
    {{9, 2, 2, 2}, {9, 4, 2, 2}},
    {{8, 2, 2, 4}, {11, 3, 1, 0}, {8, 4, 2, 4}},
    {{7, 2, 3, 2}, {7, 4, 3, 2}},
    {{5, 2, 4, 2}, {7, 4, 3, 2}},
};

// The line's glyphs and the blanks between them, in one text.
void GroupText(const GroupLine& line, const char* glyph, char* text, int capacity) {
  int n = 0;
  for (int k = 0; k < line.glyphs; ++k) {
    int written = snprintf(text + n, static_cast<size_t>(capacity - n), "%*s%s",
                           k > 0 ? line.gap : 0, "", glyph);
    if (written < 0 || written >= capacity - n) break;
    n += written;
  }
}

const char kTargetLabel[] = "＜　対　象　の　選　択　＞";
const char kTargetBlank[] = "                          ";  // 26 spaces

}  // namespace

void DrawEnemyViewFrame() {
  TextAt(0, 0, " ___Enemy View_________");
  for (int row = 1; row <= 5; ++row) TextAt(0, row, "|                      |");
  TextAt(0, 6, " ￣￣￣￣￣￣￣￣￣￣￣");
}

void DrawEnemyGroup(const EnemyStatus& enemy, int16_t count) {
  if (count < 1 || count > 7) return;
  const char* g = enemy.glyph;
  for (const GroupLine& line : kGroups[count - 1]) {
    if (line.glyphs == 0) break;
    char text[256] = "";  // four glyphs of at most 31 bytes and their blanks
    GroupText(line, g, text, sizeof text);
    PlaceCursor(view_x + line.column, view_y + line.row);
    WriteFormatted("%s", text);
  }
}

void DrawNameBanner(const EnemyStatus& enemy) {
  TextAt(3, 8, "＿＿＿＿＿＿＿＿＿＿");
  TextAt(1, 9, "／　　　　  　　　　／");
  int column = -1;
  switch (enemy.name_layout) {
    case 1:
    case 2:
    case 4:
    case 6:
      column = 9;  // a 6-column name
      break;
    case 5:
      column = 8;  // 8 columns
      break;
    case 3:
      column = 7;  // 10 columns
      break;
    default:
      break;  // no name
  }
  if (column >= 0) TextAt(column, 9, enemy.name);
  TextAt(1, 10, "￣￣￣￣￣￣￣￣￣￣");
}

void EraseNameBanner() {
  TextAt(3, 8, "                    ");
  TextAt(3, 9, "　　　　　　　　　　　　");
  TextAt(3, 10, "　　　　　　　　　　");
}

void SlideInBanner(const EnemyStatus& enemy) {
  view_x = static_cast<int16_t>(view_x + 9);
  for (int frame = 0; frame < 10; ++frame) {
    DrawNameBanner(enemy);
    AnimationPause(1);
    if (frame != 9) EraseNameBanner();
    view_x = static_cast<int16_t>(view_x - 1);
  }
  view_x = static_cast<int16_t>(view_x + 1);
}

void SlideInNameBanner() { SlideInBanner(enemies[kPawn]); }

void ShowTargetSelection() {
  int column = view_x + 8;
  PlaceCursor(column, view_y + 7);
  for (int frame = 0; frame < 10; ++frame) {
    WriteFormatted("%s", kTargetLabel);
    AnimationPause(1);
    WriteFormatted("%s", kTargetBlank);  // runs on right after the label
    --column;
    PlaceCursor(column, view_y + 7);
  }
}

void DrawTargetSelectionAtRest() {
  PlaceCursor(view_x - 1, view_y + 7);  // the slide's last frame: 9 columns left of its first
  WriteFormatted("%s", kTargetLabel);
}
