#include "field/round.h"

#include <cstdint>

#include "field/map.h"
#include "screen/writer.h"

namespace {

const EnemyKind kPursuers[] = {kPawn};  // in the order they move each round

void DrawFigure(uint16_t x, uint16_t y, const char* picture) {
  if (PlaceCursor(x, y)) WriteFormatted("%s", picture);
}

}  // namespace

int EnemyMeetsHero(const EnemyStatus& enemy) {
  return enemy.map_x == hero.map_x && enemy.map_y == hero.map_y;
}

int PursuerMeetsHero() {
  for (EnemyKind kind : kPursuers)
    if (EnemyMeetsHero(enemies[kind])) return 1;
  return 0;
}

int FieldRound(RepaintFn repaint) {
  int met = 0;
  for (EnemyKind kind : kPursuers) {
    met |= ChaseHero(enemies[kind], repaint);
    if (met & kPursuitEnded) return met;
    if (EnemyMeetsHero(enemies[kind])) return met | kRoundMet;
  }
  return met;
}

void DrawFieldPicture() {
  DrawFieldMap();
  PlaceCursor(56, 1);
  WriteFormatted("矢印キー : 移動");
  PlaceCursor(56, 2);
  WriteFormatted("q / Esc  : 終了");
  DrawFigure(hero.map_x, hero.map_y, "●");
  for (EnemyKind kind : kPursuers)
    DrawFigure(enemies[kind].map_x, enemies[kind].map_y, enemies[kind].glyph);
}
