// The programs' arguments: the help and the version through the console
// writer (so that the texts, Shift_JIS like every other, reach the terminal
// or the console as the game's do), an unknown argument named on standard
// error.
#include "flow/arguments.h"

#include <cstdio>
#include <cstring>

#include "flow/adventure.h"
#include "flow/size_request.h"
#include "platform/console.h"
#include "screen/writer.h"

#ifndef GAME_VERSION
#error "GAME_VERSION names the game's version (CMakeLists.txt sets it)"
#endif

namespace {

bool IsHelp(const char* arg) {
  if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) return true;
#ifdef _WIN32
  if (strcmp(arg, "/?") == 0 || strcmp(arg, "-?") == 0) return true;
#endif
  return false;
}

void WriteLines(const char* const* lines, int count) {
  for (int i = 0; i < count; ++i) WriteLine(lines[i]);
}

// The places the files are looked for, in their order, and where the hero
// is saved: the same for both programs.
void WriteWhereFilesAre() {
  static const char* const kLines[] = {
      "ファイルを探す場所（この順に、あったところのものを使います）:",
      "  1. 起動したときのフォルダ（working folder）",
#ifdef _WIN32
      "  2. プレイヤーのデータフォルダ %APPDATA%\\chess-battle",
      "  3. プログラムのとなり",
#else
      "  2. プレイヤーのデータフォルダ $XDG_DATA_HOME/chess-battle",
      "     （XDG_DATA_HOME がなければ ~/.local/share/chess-battle）",
      "  3. プログラムのとなり",
#endif
  };
  WriteLines(kLines, static_cast<int>(sizeof kLines / sizeof kLines[0]));
#ifdef GAME_DATA_DIR
  WriteFormatted("  4. インストールしたデータフォルダ %s\n", GAME_DATA_DIR);
#endif
  WriteLine("  データファイル: Hero_Status_Info.txt（主人公）、駒と わざ の 11 個、");
  WriteLine("  field_map.txt（フィールドの地図）。一つでもないと、起動できません。");
  WriteLine("");
}

// The help's head: what the program is, how it is started, its options.
void WriteUsage(const char* what, const char* name, const char* no_argument) {
  WriteFormatted("チェス駒バトル %s：%s\n", GAME_VERSION, what);
  WriteLine("");
  WriteFormatted("使い方: %s [--help | --version]\n", name);
  static const char* const kOptions[] = {
      "  --help, -h   この説明を出して終わります。",
      "  --version    版とライセンスを出して終わります。",
#ifdef _WIN32
      "  /?           --help と同じです。",
#endif
      "",
  };
  WriteLine(no_argument);
  WriteLines(kOptions, static_cast<int>(sizeof kOptions / sizeof kOptions[0]));
}

void WriteBattleHelp(const char* name) {
  WriteUsage("主人公がポーンと戦う、文字だけのバトルです。", name,
             "  引数なしで起動すると、バトルがはじまります。");
  static const char* const kLines[] = {
      "遊びかた:",
      "  Enter を押すたびに、主人公が攻撃します。素早いほうが毎ターン先に攻撃し、",
      "  敵の体力がなくなれば勝ち、主人公の HP がなくなれば負けです。最後に",
      "  「処理を続けるにはENTER」と出たら、Enter で終わります。",
      "  Ctrl-C でいつでもやめられます。",
  };
  WriteLines(kLines, static_cast<int>(sizeof kLines / sizeof kLines[0]));
  WriteFormatted("  画面は横 %d 文字、縦 %d 行以上にしてください。\n\n", kBattleNeedColumns,
                 kBattleNeedRows);
  WriteWhereFilesAre();
  WriteLine("保存: バトルは主人公の記録を書き換えません（記録が残るのはフィールド）。");
}

void WriteFieldHelp(const char* name) {
  WriteUsage("フィールドで六つの駒と戦う、小さな冒険です。", name,
             "  引数なしで起動すると、フィールドがはじまります（ターミナルで）。");
  static const char* const kLines[] = {
      "遊びかた:",
      "  矢印キーで主人公を動かします。ポーンからキングまで、駒が一つずつ",
      "  出てきて主人公を追いかけ、つかまるとバトルになります。バトルでは",
      "  上下キーでコマンドをえらび、Enter で決めます（たたかうでは左右キーで",
      "  わざをえらべます）。勝つと次の駒が出て、キングまで倒せばクリアです。",
      "  負けたら Enter でもう一度、b でポーンから、q でやめます。",
      "  フィールドは q か Esc でやめられます。",
  };
  WriteLines(kLines, static_cast<int>(sizeof kLines / sizeof kLines[0]));
  WriteFormatted("  画面は横 %d 文字、縦 %d 行以上にしてください。\n\n", kFieldNeedColumns,
                 kFieldNeedRows);
  WriteWhereFilesAre();
  WriteLine("保存: 勝つたびに、主人公の記録 Hero_Status_Info.txt と、冒険の進み具合");
  WriteFormatted("  %s を、主人公の記録を読んだ場所に書き戻します。\n", kProgressFile);
  static const char* const kSave[] = {
      "  そこに書き込めないときは、プレイヤーのデータフォルダに保存して",
      "  （一度だけ、その場所を一行で知らせます）、次からはそこから読みます。",
      "  はじめからやり直すには、保存された記録を配布されたものに戻します",
      "  （データフォルダに保存された記録は、消せば戻ります）。",
  };
  WriteLines(kSave, static_cast<int>(sizeof kSave / sizeof kSave[0]));
}

void WriteVersion(const char* name) {
  WriteFormatted("%s (チェス駒バトル) %s\n", name, GAME_VERSION);
  WriteLine("MIT ライセンス（MIT License）: 自由に使い、配り、書き換えてかまいません。");
  WriteLine("くわしくは、説明書と同じフォルダの LICENSE を見てください。");
}

// The argument as it may be shown on one line: a control byte as '?', and
// at most 60 bytes.
void ShownArgument(const char* arg, char* shown, int size) {
  int n = 0;
  for (; arg[n] != '\0' && n < size - 1 && n < 60; ++n) {
    const unsigned char c = static_cast<unsigned char>(arg[n]);
    shown[n] = (c < 0x20 || c == 0x7F) ? '?' : arg[n];
  }
  shown[n] = '\0';
}

}  // namespace

void ProgramName(const char* argv0, int program, char* name, int size) {
  const char* fallback = program == kFieldProgram ? "field" : "battle";
  const char* start = argv0 != nullptr ? argv0 : "";
  for (const char* p = start; *p != '\0'; ++p) {
    if (*p == '/') start = p + 1;
#ifdef _WIN32
    if (*p == '\\' || *p == ':') start = p + 1;
#endif
  }
  int length = static_cast<int>(strlen(start));
#ifdef _WIN32
  if (length > 4 &&
      (strcmp(start + length - 4, ".exe") == 0 || strcmp(start + length - 4, ".EXE") == 0)) {
    length -= 4;
  }
#endif
  if (length == 0) {
    start = fallback;
    length = static_cast<int>(strlen(fallback));
  }
  if (length > size - 1) length = size - 1;
  memcpy(name, start, static_cast<size_t>(length));
  name[length] = '\0';
}

int AnswerArguments(int argc, const char* const* argv, int program) {
  if (argc <= 1) return kPlayTheGame;
  char name[64];
  ProgramName(argv[0], program, name, static_cast<int>(sizeof name));
  const char* arg = argv[1];
  const bool help = IsHelp(arg);
  const bool version = strcmp(arg, "--version") == 0;
  if (!help && !version) {
    char shown[64];
    ShownArgument(arg, shown, static_cast<int>(sizeof shown));
    fprintf(stderr, "%s: unknown argument '%s' (%s --help lists the options)\n", name, shown, name);
    return 2;
  }
  if (argc > 2) {
    fprintf(stderr, "%s: %s takes no more arguments\n", name, arg);
    return 2;
  }
  if (version) {
    WriteVersion(name);
  } else if (program == kFieldProgram) {
    WriteFieldHelp(name);
  } else {
    WriteBattleHelp(name);
  }
  // A pause of no length sends the answer now, while a failure to write it
  // can still end the program with status 1 (at exit it could not).
  ConsoleSleep(0);
  return 0;
}
