#include "screen/wipes.h"

#include "platform/console.h"
#include "screen/writer.h"

namespace {

constexpr double kRows = 19;
constexpr double kWidth = 54;
constexpr double kSquareWidth = 2;
constexpr int kPauseMs = 30;
constexpr int kRightStart = 52;  // width - square width

void Wipe(const char* square, bool filling) {
  for (int i = 0; i < 19; ++i) {
    int count = WipeCount(filling ? i + 1 : 19 - i);
    PlaceCursor(0, i);
    for (int k = 0; k < count; ++k) WriteFormatted("%s", square);
    // From the right end leftwards; the move past column 0 is rejected.
    int column = kRightStart;
    PlaceCursor(column, 18 - i);
    for (int k = 0; k < count; ++k) {
      WriteFormatted("%s", square);
      column -= 2;
      PlaceCursor(column, 18 - i);
    }
    ConsoleSleep(kPauseMs);
  }
}

}  // namespace

int WipeCount(int n) {
  const double ratio = kRows / (kWidth / kSquareWidth);
  return static_cast<int>(n / ratio);
}

void WipeIn() { Wipe("■", true); }

void WipeOut() { Wipe("  ", false); }
