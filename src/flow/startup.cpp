#include "flow/startup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/data_file.h"
#include "data/status.h"
#include "platform/console.h"
#include "rules/random.h"
#include "screen/writer.h"

void LoadGameData() {
  DataFileFailure failure;
  if (!LoadHeroStatus(&failure)) StartupFailure(failure);
  if (!LoadAllEnemies(&failure)) StartupFailure(failure);
  if (!LoadAllSkills(&failure)) StartupFailure(failure);
  current_hp = hero.hp_max;
  SeedRandom(static_cast<uint32_t>(static_cast<uint64_t>(ConsoleNowSeconds()) & 0xFFFFFFFFu));
}

void ShowStartupFailure() {
  WriteLine("ファイルが存在しないため情報の初期化に失敗しました。");
  WriteLine("ファイルが実行ファイルと同じディレクトリ内にあるか確認してください。");
  WriteLine("ファイルが見つからない場合はもう一度ダウンロードしてください。");
  WriteLine(" 30 秒後に強制終了しますので手動で閉じないでください。");
  // Until the whole-second clock has moved on by 30: sleep through all but
  // the last second, then in short steps so that the end comes soon after the
  // clock turns. The seconds left are counted in unsigned arithmetic, exact
  // while the clock is before the end, and one sleep never passes 29 s, so no
  // step of the clock, back or forth, makes a sleep negative or overflow.
  const int64_t start = ConsoleNowSeconds();
  const int64_t end = start <= INT64_MAX - 30 ? start + 30 : INT64_MAX;
  for (int64_t now = start; now < end; now = ConsoleNowSeconds()) {
    uint64_t left = static_cast<uint64_t>(end) - static_cast<uint64_t>(now);
    uint64_t whole = left - 1 < 29 ? left - 1 : 29;
    ConsoleSleep(whole > 0 ? static_cast<int>(whole * 1000) : 50);
  }
}

void StartupFailure(const DataFileFailure& failure) {
  ReportDataFileFailure(failure);
  ShowStartupFailure();
  exit(-1);
}

int HowSaved(const SaveResult& result, char* out, int capacity) {
  const size_t size = static_cast<size_t>(capacity);
  out[0] = 0;
  switch (result.outcome) {
    case kSaved:
      return 1;
    case kSavedInPlayerFolder:
      snprintf(out, size, "冒険の記録の保存先: %s\n", result.folder);
      return 1;
    case kSaveKeptNewer:
      snprintf(out, size,
               "ほかの実行が冒険の記録を先に保存していたため、そちらを残しました。\n"
               "この勝利は保存されていません。\n");
      return 0;
    default:
      snprintf(out, size, "冒険の記録を保存できませんでした（%s）。\n", strerror(result.error));
      return 0;
  }
}

int HowProgressSaved(const SaveResult& result, char* out, int capacity) {
  const size_t size = static_cast<size_t>(capacity);
  switch (result.outcome) {
    case kSaveKeptNewer:
      snprintf(out, size, "ほかの実行が進み具合を先に保存していたため、そちらを残しました。\n");
      return 0;
    case kSaveFailed:
      snprintf(out, size, "進み具合を保存できませんでした（%s）。\n", strerror(result.error));
      return 0;
    default:
      return HowSaved(result, out, capacity);
  }
}
