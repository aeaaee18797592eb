// A figure at column x, row y covers columns x and x + 1. Up and down test
// the cell above or below column x only; left tests x - 1 and then x - 2,
// right x + 2 and then x + 3. Down stops at row 18 and right at column 52
// whatever the map holds. A cell outside the grid is a wall.
#include "field/movement.h"

#include <cstring>

#include "common/sjis.h"
#include "field/map.h"
#include "screen/writer.h"

namespace {

bool Wall(int column, int row) { return FieldCell(column, row) != 0; }

}  // namespace

int CanStepFrom(int code, int x, int y) {
  switch (code) {
    case kKeyUp:
      return !Wall(x, y - 1);
    case kKeyDown:
      return !(y >= kFieldRows - 1 || Wall(x, y + 1));
    case kKeyLeft:
      return !(Wall(x - 1, y) || Wall(x - 2, y));
    case kKeyRight:
      return !(x >= kFieldColumns - 2 || Wall(x + 2, y) || Wall(x + 3, y));
    default:
      return 1;
  }
}

namespace {

// Erases the figure, moves it, draws it at its new place; line writes, so the
// cursor ends at column 0 of the row below the figure. The erase is as wide
// as the picture shows, whatever its bytes: two columns for a double-byte
// glyph, three for one saved in UTF-8 (a double-byte character and a kana).
void Step(int code, uint16_t& x, uint16_t& y, const char* picture) {
  char blank[8];
  int width = SjisWidth(picture);
  if (width > static_cast<int>(sizeof blank) - 1) width = static_cast<int>(sizeof blank) - 1;
  memset(blank, ' ', static_cast<size_t>(width));
  blank[width] = 0;
  PlaceCursor(x, y);
  WriteLine(blank);
  if (code == kKeyUp) --y;
  if (code == kKeyDown) ++y;
  if (code == kKeyLeft) x = static_cast<uint16_t>(x - 2);
  if (code == kKeyRight) x = static_cast<uint16_t>(x + 2);
  PlaceCursor(x, y);
  WriteLine(picture);
}

int StepEnemy(int code, EnemyStatus& enemy) {
  if (!CanEnemyMove(code, enemy)) return 0;
  Step(code, enemy.map_x, enemy.map_y, enemy.glyph);
  return 1;
}

}  // namespace

int CanHeroMove(int code) { return CanStepFrom(code, hero.map_x, hero.map_y); }

int CanEnemyMove(int code, const EnemyStatus& enemy) {
  return CanStepFrom(code, enemy.map_x, enemy.map_y);
}

void MoveHero(int code) {
  if (!IsDirection(code) || !CanHeroMove(code)) return;
  Step(code, hero.map_x, hero.map_y, "●");
}

int StepEnemyUp(EnemyStatus& enemy) { return StepEnemy(kKeyUp, enemy); }
int StepEnemyDown(EnemyStatus& enemy) { return StepEnemy(kKeyDown, enemy); }
int StepEnemyLeft(EnemyStatus& enemy) { return StepEnemy(kKeyLeft, enemy); }
int StepEnemyRight(EnemyStatus& enemy) { return StepEnemy(kKeyRight, enemy); }
