// The two diagonal screen wipes over an area at the console's top-left
// corner, rows by columns (the field's 19 by 54): each of as many steps as
// the area has rows writes a run of squares (or blanks) from the left on one
// row and a run from the right on the mirror row, then pauses 30 ms.
#pragma once

// Squares in a run at step n (1 to rows) over an area of rows by columns:
// n / (rows / (columns / 2)) in double precision, truncated; for the field's
// area, n / (19 / 27).
int WipeCount(int n, int rows, int columns);

// Called with a row once a step's right run on it is drawn, in the same
// step: what stands right of the area on that row can go with it.
typedef void (*WipeRowFn)(int row);

// Covers the area with "■".
void WipeIn(int rows, int columns, WipeRowFn covered = nullptr);
// Clears it with blanks.
void WipeOut(int rows, int columns);
