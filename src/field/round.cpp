#include "field/round.h"

#include <cstdint>
#include <cstdio>

#include "common/sjis.h"
#include "field/map.h"
#include "field/start.h"
#include "screen/writer.h"

StartNote start_note;
FieldHint field_hint = {0, 1};

namespace {

void DrawFigure(uint16_t x, uint16_t y, const char* picture) {
  if (PlaceCursor(x, y)) WriteFormatted("%s", picture);
}

// The pursuer's name cut to what its line leaves room for, on a character
// boundary: "相手 : " and " (n/6)" take 13 of the hint's 23 columns.
constexpr int kHintNameWidth = kHintWidth - 13;

void CutToWidth(const char* text, int width, char* out, int capacity) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int n = 0, columns = 0;
  while (p[n] != 0) {
    int bytes = IsSjisLead(p[n]) && IsSjisTrail(p[n + 1]) ? 2 : 1;
    if (columns + bytes > width || n + bytes >= capacity) break;
    columns += bytes;  // a double-byte character is two columns, any other byte one
    n += bytes;
  }
  snprintf(out, static_cast<size_t>(capacity), "%.*s", n, text);
}

// A line of the hint, cut to its width (a number from a file may be long).
void HintLine(int row, const char* text) {
  char shown[64];
  CutToWidth(text, kHintWidth, shown, sizeof shown);
  PlaceCursor(kHintColumn, row);
  WriteFormatted("%s", shown);
}

// The note's text; its bytes are its columns (a double-byte character takes two).
int StartNoteText(char* out, int capacity) {
  int n =
      snprintf(out, static_cast<size_t>(capacity),
               "記録の位置 (%u,%u) は使えないため、地図の始点 (%u,%u) から始めます",
               static_cast<unsigned>(start_note.file_x), static_cast<unsigned>(start_note.file_y),
               static_cast<unsigned>(start_note.x), static_cast<unsigned>(start_note.y));
  return n < 0 ? 0 : n >= capacity ? capacity - 1 : n;
}

}  // namespace

int EnemyMeetsHero(const EnemyStatus& enemy) {
  return enemy.map_x == hero.map_x && enemy.map_y == hero.map_y;
}

int PursuerMeetsHero() { return EnemyMeetsHero(enemies[current_piece]); }

int FieldRound(RepaintFn repaint) {
  int met = ChaseHero(enemies[current_piece], repaint);
  if (met & kPursuitEnded) return met;
  if (PursuerMeetsHero()) met |= kRoundMet;
  return met;
}

void DrawFieldPicture() {
  DrawFieldMap();
  HintLine(1, "矢印キー : 移動");
  HintLine(2, "q / Esc  : 終了");
  const EnemyStatus& piece = enemies[current_piece];
  char name[sizeof piece.name];
  CutToWidth(piece.name, kHintNameWidth, name, sizeof name);
  char line[64];
  snprintf(line, sizeof line, "相手 : %s (%d/%d)", name, static_cast<int>(current_piece) + 1,
           static_cast<int>(kEnemyKinds));
  HintLine(4, line);
  snprintf(line, sizeof line, "レベル : %u", static_cast<unsigned>(hero.level));
  HintLine(5, line);
  snprintf(line, sizeof line, "経験値 : %u/%u", static_cast<unsigned>(hero.exp),
           static_cast<unsigned>(hero.next_exp));
  HintLine(6, line);
  snprintf(line, sizeof line, "やくそう : %d", field_hint.items);
  HintLine(7, line);
  int row = 8;
  for (int k = 0; k < kSkillKinds; ++k) {
    if (!(field_hint.skills & (1u << k))) continue;
    char skill[sizeof skills[k].name];
    CutToWidth(skills[k].name, kHintWidth - 7, skill, sizeof skill);
    snprintf(line, sizeof line, "%s%s", row == 8 ? "わざ : " : "       ", skill);
    HintLine(row++, line);
  }
  if (start_note.shown) {
    char note[96];
    StartNoteText(note, sizeof note);
    PlaceCursor(0, kStartNoteRow);
    WriteFormatted("%s", note);
  }
  DrawFigure(hero.map_x, hero.map_y, "●");
  DrawFigure(piece.map_x, piece.map_y, piece.glyph);
}

void StartHeroOnField() {
  const uint16_t x = hero.map_x, y = hero.map_y;
  start_note.shown = PlaceHeroAtStart();
  start_note.file_x = x;
  start_note.file_y = y;
  start_note.x = hero.map_x;
  start_note.y = hero.map_y;
}

void EraseFieldHint(int row) {
  if (row == kFieldRows - 1 && start_note.shown) {  // the note goes with the map's last row
    char note[96];
    PlaceCursor(0, kStartNoteRow);
    WriteFormatted("%*s", StartNoteText(note, sizeof note), "");
    start_note.shown = 0;
  }
  if (row < 1 || row > kHintLastRow || row == 3) return;  // rows the hint leaves empty
  PlaceCursor(kHintColumn, row);
  WriteFormatted("%*s", kHintWidth, "");
}
