#include "screen/wipes.h"

#include "field/map.h"
#include "platform/console.h"
#include "screen/writer.h"

namespace {

// The wipes cover the field's area, a square of two columns at a time.
constexpr int kSquareWidth = 2;
constexpr int kPauseMs = 30;
constexpr int kRightStart = kFieldColumns - kSquareWidth;
constexpr int kLastRow = kFieldRows - 1;

void Wipe(const char* square, bool filling, WipeRowFn covered) {
  for (int i = 0; i < kFieldRows; ++i) {
    int count = WipeCount(filling ? i + 1 : kFieldRows - i);
    PlaceCursor(0, i);
    for (int k = 0; k < count; ++k) WriteFormatted("%s", square);
    // From the right end leftwards; the move past column 0 is rejected.
    int column = kRightStart;
    PlaceCursor(column, kLastRow - i);
    for (int k = 0; k < count; ++k) {
      WriteFormatted("%s", square);
      column -= kSquareWidth;
      PlaceCursor(column, kLastRow - i);
    }
    if (covered != nullptr) covered(kLastRow - i);
    ConsoleSleep(kPauseMs);
  }
}

}  // namespace

int WipeCount(int n) {
  const double ratio = static_cast<double>(kFieldRows) / (kFieldColumns / kSquareWidth);
  return static_cast<int>(n / ratio);
}

void WipeIn(WipeRowFn covered) { Wipe("■", true, covered); }

void WipeOut() { Wipe("  ", false, nullptr); }
