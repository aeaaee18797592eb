/*
 * Covers or clears an area with two mirrored runs a step, one moving down from the left edge, the
 * other up from the right. WipeIn lengthens the runs at each step and WipeOut shortens them.
 */
#include "screen/wipes.h"

#include "platform/console.h"
#include "screen/animation.h"
#include "screen/writer.h"

namespace {

// A square of two columns at a time.
constexpr int kSquareWidth = 2;
constexpr int kPauseMs = 30;

void Wipe(int rows, int columns, const char* square, bool filling, WipeRowFn covered) {
  const int right_start = columns - kSquareWidth;
  const int last_row = rows - 1;
  for (int i = 0; i < rows; ++i) {
    // On 19 rows by 54 columns, n = 10 gives 10 / (19 / 27), so 14 squares; clearing takes n from
    // 19 down to 1.
    int count = WipeCount(filling ? i + 1 : rows - i, rows, columns);
    PlaceCursor(0, i);
    for (int k = 0; k < count; ++k) WriteFormatted("%s", square);
    // From the right end leftwards; the move past column 0 is rejected.
    int column = right_start;
    PlaceCursor(column, last_row - i);
    for (int k = 0; k < count; ++k) {
      WriteFormatted("%s", square);
      // Writing moves the cursor right, so each square of this leftward run is placed anew.
      column -= kSquareWidth;
      PlaceCursor(column, last_row - i);
    }
    if (covered != nullptr) covered(last_row - i);
    AnimationPause(kPauseMs);
  }
}

}  // namespace

int WipeCount(int n, int rows, int columns) {
  const double ratio = static_cast<double>(rows) / (columns / kSquareWidth);
  return static_cast<int>(n / ratio);
}

void WipeIn(int rows, int columns, WipeRowFn covered) { Wipe(rows, columns, "■", true, covered); }

void WipeOut(int rows, int columns) { Wipe(rows, columns, "  ", false, nullptr); }
