// The two diagonal screen wipes over rows 0 to 18 and columns 0 to 53: each
// of 19 steps writes a run of squares (or blanks) from the left on one row
// and a run from the right on the mirror row, then pauses 30 ms.
#pragma once

// Squares in a run at step n (1 to 19): n / (19 / 27) in double precision, truncated.
int WipeCount(int n);

// Called with a row once a step's right run on it is drawn, in the same
// step: what stands right of the area on that row can go with it.
typedef void (*WipeRowFn)(int row);

void WipeIn(WipeRowFn covered = nullptr);  // covers the area with "■"
void WipeOut();                            // clears it with blanks
