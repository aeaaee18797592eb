// The field's round and its picture: the piece whose turn it is
// (current_piece) pursues the hero, and the picture shows the map, the key
// hint beside it and the two figures where they stand.
#pragma once

#include "data/status.h"
#include "field/map.h"
#include "field/pursuit.h"

// 1 when the enemy stands on the hero's position.
int EnemyMeetsHero(const EnemyStatus& enemy);
// 1 when the piece whose turn it is stands on the hero's position.
int PursuerMeetsHero();

// What a round gives, as flags: kRoundMet, and the PursuitEvent flags of its waits.
constexpr int kRoundMet = 4;  // the pursuer stands on the hero

// One round: the piece whose turn it is takes its pursuit move.
int FieldRound(RepaintFn repaint = nullptr);

// What the hint shows of the adventure, set by the field program before it
// draws the field: the things that change from piece to piece.
struct FieldHint {
  int items;        // やくそう in stock
  unsigned skills;  // the skills learned, bit k for skill k
};
extern FieldHint field_hint;

// The hint's last row: the keys on rows 1 and 2, then from row 4 the piece,
// the level, the experience and the next threshold, the items, and the
// skills learned, one a row.
constexpr int kHintLastRow = 8 + kSkillKinds - 1;

// The key hint stands beside the map, from this column, on rows 1 to 12; no
// line of it reaches past column 78, so it never wraps on 80 columns.
constexpr int kHintColumn = 56;
constexpr int kHintWidth = 23;

// The field's whole picture from the state it shows: the map, the key hint
// (the keys; which piece pursues, its place in the order of the six; the
// hero's level and hit points), the hero and the pursuer.
void DrawFieldPicture();
// Blanks what the key hint shows on one row, so that it goes with the map
// when a wipe covers the map's row; with the map's last row, the start note.
void EraseFieldHint(int row);

// The hero's place on the field: the one from its file, or the map's start
// cell when that will not do (field/start.h). Then a line under the map
// says so, in the field's picture until the first wipe covers the map.
void StartHeroOnField();

// The line under the map about the hero's start.
struct StartNote {
  int shown;                // 1 while the field's picture shows it
  uint16_t file_x, file_y;  // the place the hero's file gave
  uint16_t x, y;            // the map's start cell, where the hero started instead
};
extern StartNote start_note;
constexpr int kStartNoteRow = kFieldRows;  // the row under the map, the last the field asks for
