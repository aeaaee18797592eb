// Where the hero starts on the field. The hero's file says where; a place
// the hero cannot stand on (outside the grid, or a wall under either half
// of the token) or that no piece can reach by its steps from where it
// stands (a part of the map walled off, or an odd number of columns away:
// figures step two columns at a time, so no piece would ever meet the hero)
// is not used. The hero then starts at the map's start cell instead: the
// first place in reading order (the top row first, each row from the left)
// that the hero can stand on and a piece can reach; (2, 1) on the shipped
// map.
#pragma once

#include <cstdint>

// 1 when a figure's token may stand at column x, row y: inside the grid,
// both of its cells open.
int CanStandAt(int x, int y);

// 1 when the hero may start at (x, y) on the loaded map, the pieces where
// their records say.
int UsableStart(int x, int y);

// The map's start cell: 1 and the cell, or 0 when no place the hero can
// stand on is within any piece's reach; then the first place the hero can
// stand on at all, when there is one (else x and y are left as they were).
int FindMapStart(uint16_t* x, uint16_t* y);

// The hero's start on the field: kept when usable, else the map's start
// cell. 1 when the hero was moved.
int PlaceHeroAtStart();
