#include "flow/size_request.h"

#include <cstdio>

#include "common/sjis.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/writer.h"

namespace {

bool LargeEnough(int columns, int rows, int need_columns, int need_rows) {
  if (columns == 0 && rows == 0) return true;  // not known: nothing to ask
  return columns >= need_columns && rows >= need_rows;
}

void ShowRequest(int columns, int rows, int need_columns, int need_rows) {
  char text[96];
  snprintf(text, sizeof text, "画面を %dx%d 以上に（今 %dx%d）q で終了", need_columns, need_rows,
           columns, rows);
  int width = SjisWidth(text);
  ConsoleBeginScreen();
  PlaceCursor(columns > width ? (columns - width) / 2 : 0, rows > 1 ? (rows - 1) / 2 : 0);
  WriteFormatted("%s", text);
}

}  // namespace

int WaitForScreenSize(int need_columns, int need_rows) {
  int columns, rows;
  ConsoleScreenSize(&columns, &rows);
  if (LargeEnough(columns, rows, need_columns, need_rows)) return kScreenSizeFits;
  ConsoleKeyMode(1);
  ShowRequest(columns, rows, need_columns, need_rows);
  for (;;) {
    ConsoleSleep(50);
    while (ConsoleKeyWaiting()) {
      int code = ConsoleReadKey();
      if (IsQuitKey(code)) {
        ConsoleBeginScreen();
        return kScreenSizeQuit;
      }
    }
    // The size is read on every tick: a back end may learn of a new size
    // only by asking (the Windows console sends no signal for it).
    int spoiled = ConsoleRepaintWanted();
    int now_columns, now_rows;
    ConsoleScreenSize(&now_columns, &now_rows);
    if (LargeEnough(now_columns, now_rows, need_columns, need_rows)) break;
    if (!spoiled && now_columns == columns && now_rows == rows) continue;
    columns = now_columns;
    rows = now_rows;
    ShowRequest(columns, rows, need_columns, need_rows);
  }
  ConsoleBeginScreen();
  return kScreenSizeWaited;
}
