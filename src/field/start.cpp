#include "field/start.h"

#include "data/status.h"
#include "field/map.h"
#include "field/movement.h"
#include "platform/keys.h"

namespace {

// The places that some piece reaches from where it stands, by the steps of
// the movement rules; filled by Reach.
bool reached[kFieldRows][kFieldColumns];

void Reach() {
  for (auto& row : reached)
    for (bool& cell : row) cell = false;
  struct Place {
    int x, y;
  };
  static Place queue[kFieldRows * kFieldColumns];  // each place is queued once at most
  int head = 0, tail = 0;
  for (const EnemyStatus& piece : enemies) {
    const int x = piece.map_x, y = piece.map_y;
    if (x >= kFieldColumns || y >= kFieldRows || reached[y][x]) continue;
    reached[y][x] = true;
    queue[tail++] = {x, y};
  }
  const struct {
    int code, dx, dy;
  } steps[] = {{kKeyUp, 0, -1}, {kKeyDown, 0, 1}, {kKeyLeft, -2, 0}, {kKeyRight, 2, 0}};
  while (head < tail) {
    const Place at = queue[head++];
    for (const auto& s : steps) {
      const int x = at.x + s.dx, y = at.y + s.dy;
      // A step the rules let through stays inside the grid: the tests of
      // up and left meet the outside as a wall, down and right their bounds.
      if (!CanStepFrom(s.code, at.x, at.y) || x < 0 || y < 0 || x >= kFieldColumns ||
          y >= kFieldRows || reached[y][x])
        continue;
      reached[y][x] = true;
      queue[tail++] = {x, y};
    }
  }
}

}  // namespace

int CanStandAt(int x, int y) {
  return x >= 0 && y >= 0 && x + 1 < kFieldColumns && y < kFieldRows && FieldCell(x, y) == 0 &&
         FieldCell(x + 1, y) == 0;
}

int UsableStart(int x, int y) {
  if (!CanStandAt(x, y)) return 0;
  Reach();
  return reached[y][x] ? 1 : 0;
}

int FindMapStart(uint16_t* x, uint16_t* y) {
  Reach();
  int first_x = -1, first_y = -1;
  for (int row = 0; row < kFieldRows; ++row) {
    for (int column = 0; column + 1 < kFieldColumns; ++column) {
      if (!CanStandAt(column, row)) continue;
      if (reached[row][column]) {
        *x = static_cast<uint16_t>(column);
        *y = static_cast<uint16_t>(row);
        return 1;
      }
      if (first_x < 0) {
        first_x = column;
        first_y = row;
      }
    }
  }
  if (first_x >= 0) {
    *x = static_cast<uint16_t>(first_x);
    *y = static_cast<uint16_t>(first_y);
  }
  return 0;
}

int PlaceHeroAtStart() {
  if (UsableStart(hero.map_x, hero.map_y)) return 0;
  uint16_t x = hero.map_x, y = hero.map_y;
  FindMapStart(&x, &y);
  if (x == hero.map_x && y == hero.map_y) return 0;  // no ground at all: nothing better
  hero.map_x = x;
  hero.map_y = y;
  return 1;
}
