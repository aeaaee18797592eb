// What only the Windows build has: its conversion for the console, its key
// reader, its clock for the pauses, its binary reading of the data files
// and its replacement of the saved file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <windows.h>

#include <string>
#include <vector>

#include "data/status.h"
#include "field/map.h"
#include "platform/keys.h"
#include "platform/windows/console_text.h"
#include "platform/windows/key_reader.h"
#include "platform/windows/pacing.h"
#include "support.h"

namespace {

// What the console is sent: text as it is, a placement as "@column,row;".
std::wstring sent;
void Send(const wchar_t* text, int count) { sent.append(text, static_cast<size_t>(count)); }
int Place(int column, int row) {
  sent += L"@" + std::to_wstring(column) + L"," + std::to_wstring(row) + L";";
  return 1;
}

std::wstring Utf16(const std::string& sjis) {
  ConsoleText t;
  ConsoleTextInit(&t, Send, Place, 80, 25);
  sent.clear();
  ConsoleTextWrite(&t, sjis.data(), static_cast<int>(sjis.size()));
  return sent;
}

TEST(WindowsConsole, ALineOfFullAndHalfWidthKanaBecomesUtf16) {
  EXPECT_EQ(Utf16("ポーン ｱｲｳ ●■\n"), L"\u30DD\u30FC\u30F3 \uFF71\uFF72\uFF73 \u25CF\u25A0\n");
  // A control byte, a lone lead byte and a byte outside the code page show as '?'.
  EXPECT_EQ(Utf16("a\x1b\x82"), L"a??");
  EXPECT_EQ(Utf16("\xFF"), L"?");
  // A pair that is no character of the code page: one full-width placeholder.
  EXPECT_EQ(Utf16("\x82\x59"), L"\uFF1F");
}

TEST(WindowsConsole, ALeadByteWrittenAloneJoinsItsTrailBackOverItsPlaceholder) {
  ConsoleText t;
  ConsoleTextInit(&t, Send, Place, 80, 25);
  CursorPlace(&t.cursor, 10, 2);
  sent.clear();
  ConsoleTextWrite(&t, "\x82", 1);
  EXPECT_EQ(sent, L"?");
  sent.clear();
  ConsoleTextWrite(&t, "\xA0", 1);
  EXPECT_EQ(sent, L"@10,2;\u3042");  // back over the placeholder, then the whole character
  EXPECT_EQ(t.cursor.column, 12);
}

// Where the way out leaves the cursor after a run of writes and placements
// ("@c,r" places, "*" empties the screen; anything else is written).
TEST(WindowsConsole, TheWayOutLeavesTheCursorAtTheStartOfTheRowBelowEverythingDrawn) {
  struct Case {
    std::vector<std::string> steps;
    std::wstring sent_at_end;  // what the way out sends
    const char* what;
  } cases[] = {
      {{}, L"", "nothing drawn, the cursor at the start"},
      {{"@0,3"}, L"", "only placed, at the start of a row"},
      {{"@5,3"}, L"\n", "only placed, inside a row: to the start of the next"},
      {{"@5,10", "ab", "@2,4"}, L"@0,10;\n", "up on the map: below its lowest row"},
      {{"@5,10", "ab\n"}, L"", "already at the start of the row below"},
      {{"@5,10", "ab\n", "@0,3"}, L"@0,10;\n", "at the start of a row that is not below"},
      {{"@70,2", std::string(12, 'x')}, L"@0,3;\n", "a write that wrapped onto the next row"},
      {{"@70,2", std::string(10, 'x')}, L"", "a write that filled its row to the edge"},
      {{"@1,24", "x"}, L"@0,24;\n", "on the last row: the line break scrolls"},
      {{"@1,24", "x\n"}, L"", "the last row's line break scrolled it up already"},
      {{"@5,10", "ab", "*"}, L"", "the screen emptied: nothing drawn"},
  };
  for (const Case& c : cases) {
    ConsoleText t;
    ConsoleTextInit(&t, Send, Place, 80, 25);
    for (const std::string& step : c.steps) {
      if (step == "*") {
        ConsoleTextCleared(&t);
      } else if (step[0] == '@') {
        int column = 0, row = 0;
        sscanf(step.c_str(), "@%d,%d", &column, &row);
        ConsoleTextPlace(&t, column, row);
      } else {
        ConsoleTextWrite(&t, step.data(), static_cast<int>(step.size()));
      }
    }
    sent.clear();
    ConsoleTextEnd(&t);
    EXPECT_EQ(sent, c.sent_at_end) << c.what;
    EXPECT_EQ(t.cursor.column, 0) << c.what;
    EXPECT_GT(t.cursor.row, t.lowest_drawn) << c.what;
  }
}

// A console of its own size, which refuses a placement outside its buffer
// as Windows does, and where its cursor stands (narrow text only).
struct FakeConsole {
  int columns, rows, column, row;
} fake;
void FakeSend(const wchar_t* text, int count) {
  for (int k = 0; k < count; ++k) {
    if (text[k] == L'\n' || ++fake.column == fake.columns) {
      fake.column = 0;
      if (fake.row + 1 < fake.rows) ++fake.row;  // on the last row, the buffer scrolls
    }
  }
}
int FakePlace(int column, int row) {
  if (column < 0 || row < 0 || column >= fake.columns || row >= fake.rows) return 0;
  fake.column = column;
  fake.row = row;
  return 1;
}

TEST(WindowsConsole, APlacementTheConsoleRefusesLeavesNoWrongCursorForTheWayOut) {
  const std::string map_row(53, '#');
  struct Case {
    int console_rows;  // the console's buffer
    int model_rows;    // the rows the cursor model was last told of
    std::vector<std::string> steps;
    int end_row;  // where the way out leaves the console's cursor, at column 0
    const char* what;
  } cases[] = {
      {20, 20, {"@0,18", map_row, "@0,20"}, 19, "at 20 rows, below the map: the last row"},
      {20,
       20,
       {"@0,19", "  ", "@0,18", map_row, "@0,20"},
       19,
       "at 20 rows with the last row drawn: the way out scrolls by a line"},
      {21, 21, {"@0,18", map_row, "@0,20"}, 20, "at 21 rows, below the map"},
      {15, 20, {"@0,10", "ab", "@3,17"}, 11, "a buffer smaller than told: the console refuses"},
  };
  for (const Case& c : cases) {
    fake = FakeConsole{80, c.console_rows, 0, 0};
    ConsoleText t;
    ConsoleTextInit(&t, FakeSend, FakePlace, 80, c.model_rows);
    for (const std::string& step : c.steps) {
      int column = 0, row = 0;
      if (sscanf(step.c_str(), "@%d,%d", &column, &row) == 2)
        ConsoleTextPlace(&t, column, row);
      else
        ConsoleTextWrite(&t, step.data(), static_cast<int>(step.size()));
    }
    EXPECT_EQ(t.cursor.column, fake.column) << c.what;
    EXPECT_EQ(t.cursor.row, fake.row) << c.what;
    ConsoleTextEnd(&t);
    EXPECT_EQ(fake.column, 0) << c.what;
    EXPECT_EQ(fake.row, c.end_row) << c.what;
  }
}

// Text typed on a line not yet ended, echoed by the console: the way out
// starts a fresh row after it.
TEST(WindowsConsole, TheWayOutGoesBelowWhatTheConsoleEchoed) {
  ConsoleText t;
  ConsoleTextInit(&t, Send, Place, 80, 25);
  ConsoleTextPlace(&t, 0, 10);
  const std::string prompt = "処理を続けるにはENTER\n";
  ConsoleTextWrite(&t, prompt.data(), static_cast<int>(prompt.size()));
  ConsoleTextFollow(&t, 3, 11);  // "abc" typed
  sent.clear();
  ConsoleTextEnd(&t);
  EXPECT_EQ(sent, L"@0,11;\n");
  // An echo that ended with its line break took its row.
  ConsoleTextFollow(&t, 0, 14);
  sent.clear();
  ConsoleTextEnd(&t);
  EXPECT_EQ(sent, L"");
}

// The codes of _getch in, the codes the game reads out.
TEST(WindowsKeys, ACodeAfterAPrefixOrALeadByteIsNoKeyOfItsOwn) {
  struct Case {
    std::vector<int> fed;
    std::vector<int> read;
    const char* what;
    unsigned code_page;  // the console's input code page
  } cases[] = {
      {{224, 72}, {kKeyPrefix, kKeyUp}, "the up arrow", 932},
      {{224, 80, 224, 75, 224, 77}, {224, 80, 224, 75, 224, 77}, "down, left, right", 932},
      {{0, 72}, {kKeyPrefix, kKeyUp}, "keypad 8 without NumLock: prefix 0", 932},
      {{224, 81}, {}, "Page Down (224 then Q) neither quits nor moves", 932},
      {{0, 81}, {}, "keypad 3 without NumLock: prefix 0, then Q", 932},
      {{224, 73, 224, 71, 224, 79}, {}, "Page Up (I), Home (G), End (O)", 932},
      {{0, 59, 'K'}, {'K'}, "F1 (0 then ;) is nothing; a K typed after it is the letter", 932},
      {{0x83, 0x51}, {}, "ゲ: its trail byte is a Q", 932},
      {{0x83, 0x48, 0x83, 0x4B, 0x83, 0x4D, 0x83, 0x50}, {}, "ォ ガ ギ ケ: trails H K M P", 932},
      {{0x88, 0x9F, 'q'}, {'q'}, "a kanji, then q: the q is read", 932},
      {{0xB1, 'H'}, {0xB1, 'H'}, "a half-width kana is one byte; H moves as a letter", 932},
      {{'q', 'Q', 27, 'P'}, {'q', 'Q', 27, 'P'}, "plain keys are themselves", 932},
      {{0x83}, {}, "a lead byte waits for its trail", 932},
      // On any other code page no byte waits for a trail: 0x82 (437, 850) or
      // 0xE9 (1252) is an e acute.
      {{0x82, 224, 81}, {0x82}, "437: e acute, then Page Down, which neither quits nor moves", 437},
      {{0x82, 224, 81}, {0x82}, "850: e acute, then Page Down", 850},
      {{0xE9, 224, 81}, {0xE9}, "1252: e acute, then Page Down", 1252},
      {{0x83, 'q'}, {0x83, 'q'}, "1252: a byte from 0x81 up, then q, which is read", 1252},
      {{224, 72, 0, 80}, {224, 72, 224, 80}, "437: the arrows as on any console", 437},
  };
  for (const Case& c : cases) {
    KeyReader r;
    KeyReaderInit(&r, c.code_page);
    std::vector<int> read;
    for (int code : c.fed) {
      int out[kKeyReaderOutMax];
      int n = KeyReaderTake(&r, code, out);
      read.insert(read.end(), out, out + n);
    }
    EXPECT_EQ(read, c.read) << c.what;
  }
  // The pair is done with: what follows is read anew.
  KeyReader r;
  KeyReaderInit(&r, 932);
  int out[kKeyReaderOutMax];
  EXPECT_EQ(KeyReaderTake(&r, 224, out), 0);
  EXPECT_EQ(KeyReaderTake(&r, 81, out), 0);
  ASSERT_EQ(KeyReaderTake(&r, 'q', out), 1);
  EXPECT_EQ(out[0], 'q');
}

TEST(WindowsPacing, TheCounterInNanosecondsAndTheSleepToADeadline) {
  struct Count {
    int64_t count, frequency, ns;
  } counts[] = {
      {0, 10000000, 0},
      {1, 10000000, 100},
      {10000000, 10000000, 1000000000},
      {3, 3, 1000000000},
      {1, 3, 333333333},
      // 30 days at 10 MHz: the product of count and 10^9 would not fit in 64 bits.
      {25920000000000LL, 10000000, 2592000000000000LL},
      {25920000000001LL, 2929687, 8847361509950039LL},
  };
  for (const Count& c : counts)
    EXPECT_EQ(CounterToNs(c.count, c.frequency), c.ns) << c.count << " at " << c.frequency;
  struct Left {
    int64_t ns;
    int ms;
  } lefts[] = {
      {-5, 0}, {0, 0}, {1, 1}, {999999, 1}, {1000000, 1}, {1000001, 2}, {29000000000LL, 29000}};
  for (const Left& l : lefts) EXPECT_EQ(SleepMsFor(l.ns), l.ms) << l.ns << " ns";
  // The clock goes on, and a pause takes at least its length.
  int64_t before = WindowsMonotonicNs();
  WindowsRestartPacing();
  WindowsPause(5);
  EXPECT_GE(WindowsMonotonicNs() - before, 5000000);
}

TEST(WindowsFiles, DataFilesAreReadInBinary) {
  ScratchDir dir;
  // CR LF line breaks and a 0x1A byte, which text mode would take for the end.
  dir.Write("Flame.txt",
            "Fl\x1A"
            "ame\r\n7\r\n8\r\n9\r\n");
  SkillInfo s{};
  ASSERT_EQ(LoadSkill(s, "Flame.txt"), 1);
  EXPECT_STREQ(s.name,
               "Fl\x1A"
               "ame");
  EXPECT_EQ(s.spare, 7);
  EXPECT_EQ(s.power_mul, 8);
  EXPECT_EQ(s.power_add, 9);
  // The map's CR LF is one line break, its 0x1A one wall cell.
  std::string line(53, ' ');
  line[5] = '\x1A';
  std::string map;
  for (int row = 0; row < 19; ++row) map += line + "\r\n";
  dir.Write("map.txt", map);
  LoadFieldMap("map.txt");
  EXPECT_EQ(FieldCell(5, 18), 0x1A);
  EXPECT_EQ(FieldCell(53, 18), '\n');
  EXPECT_EQ(FieldCell(4, 18), 0);
}

TEST(WindowsFiles, TheSaveReplacesTheOldFileAndKeepsItWhenItFails) {
  ScratchDir dir;
  hero = HeroStatus{};
  snprintf(hero.name, sizeof hero.name, "%s", "first");
  ASSERT_EQ(SaveHeroStatus(), 1);
  snprintf(hero.name, sizeof hero.name, "%s", "second");
  ASSERT_EQ(SaveHeroStatus(), 1);  // over a file that exists
  EXPECT_EQ(dir.Read(kHeroFile).substr(0, 7), "second\n");
  EXPECT_EQ(dir.Read(kHeroFile).find('\r'), std::string::npos);  // LF, as on every system
  // Leftovers where a new file might be made, read-only: passed over, and the
  // saved file is not read-only after.
  const std::string pid = std::to_string(GetCurrentProcessId());
  for (const std::string& name :
       {std::string(kHeroFile) + ".new", std::string(kHeroFile) + "." + pid + "-0.new"}) {
    dir.Write(name, "left over");
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  }
  snprintf(hero.name, sizeof hero.name, "%s", "third");
  SaveResult saved;
  ASSERT_EQ(SaveHeroStatus(&saved), 1) << saved.error;
  EXPECT_EQ(dir.Read(kHeroFile).substr(0, 6), "third\n");
  EXPECT_FALSE(GetFileAttributesA(kHeroFile) & FILE_ATTRIBUTE_READONLY);
  // A read-only hero file is the player's: the save fails, the file stays.
  ASSERT_EQ(chmod(kHeroFile, 0444), 0);
  snprintf(hero.name, sizeof hero.name, "%s", "fourth");
  SaveResult refused;
  EXPECT_EQ(SaveHeroStatus(&refused), 0);
  EXPECT_EQ(refused.error, EACCES);
  EXPECT_EQ(dir.Read(kHeroFile).substr(0, 6), "third\n");
  for (const char* name : {kHeroFile, "Hero_Status_Info.txt.new"}) chmod(name, 0644);
  chmod((std::string(kHeroFile) + "." + pid + "-0.new").c_str(), 0644);
}

TEST(WindowsFiles, TheSavedFileKeepsTheAttributesThePlayerGaveTheOldOne) {
  ScratchDir dir;
  hero = HeroStatus{};
  snprintf(hero.name, sizeof hero.name, "%s", "first");
  ASSERT_EQ(SaveHeroStatus(), 1);
  ASSERT_TRUE(SetFileAttributesA(kHeroFile, FILE_ATTRIBUTE_HIDDEN));
  snprintf(hero.name, sizeof hero.name, "%s", "second");
  SaveResult saved;
  ASSERT_EQ(SaveHeroStatus(&saved), 1) << saved.error;
  EXPECT_EQ(dir.Read(kHeroFile).substr(0, 7), "second\n");
  const DWORD attributes = GetFileAttributesA(kHeroFile);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA(kHeroFile, FILE_ATTRIBUTE_NORMAL);
}

// The hero file held open by another program, as an indexer or a virus scan
// holds it: read, sharing reading only, so that it may be neither written
// nor replaced meanwhile.
HANDLE HoldHeroFile() {
  return CreateFileA(kHeroFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The names in the working folder that a save's new file would have.
bool NewFileThere() {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("Hero_Status_Info.txt.*.new", &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

TEST(WindowsFiles, AFileHeldForAMomentIsWaitedFor) {
  ScratchDir dir;
  hero = HeroStatus{};
  snprintf(hero.name, sizeof hero.name, "%s", "first");
  ASSERT_EQ(SaveHeroStatus(), 1);
  HANDLE held = HoldHeroFile();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The other program lets go a moment after the save has begun (its new
  // file stands beside the old one, waiting to take its place): 50 ms, well
  // inside the time a save waits, and past the save's first try.
  struct Holder {
    HANDLE file;
    static DWORD WINAPI LetGo(void* self) {
      while (!NewFileThere()) Sleep(1);
      const ULONGLONG seen = GetTickCount64();
      while (GetTickCount64() - seen < 50) Sleep(1);
      CloseHandle(static_cast<Holder*>(self)->file);
      return 0;
    }
  } holder{held};
  HANDLE thread = CreateThread(nullptr, 0, Holder::LetGo, &holder, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  snprintf(hero.name, sizeof hero.name, "%s", "second");
  SaveResult saved;
  EXPECT_EQ(SaveHeroStatus(&saved), 1) << saved.error;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(dir.Read(kHeroFile).substr(0, 7), "second\n");
  EXPECT_FALSE(NewFileThere());
}

TEST(WindowsFiles, AFileHeldLongerFailsTheSaveAndStays) {
  ScratchDir dir;
  hero = HeroStatus{};
  snprintf(hero.name, sizeof hero.name, "%s", "first");
  ASSERT_EQ(SaveHeroStatus(), 1);
  HANDLE held = HoldHeroFile();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  snprintf(hero.name, sizeof hero.name, "%s", "second");
  SaveResult saved;
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(SaveHeroStatus(&saved), 0);
  // It was tried again for a while (at least its 400 ms, less a tick of the
  // clock) before it failed.
  EXPECT_GE(GetTickCount64() - start, 380u);
  EXPECT_EQ(saved.outcome, kSaveFailed);
  EXPECT_EQ(saved.error, EACCES);
  CloseHandle(held);
  EXPECT_EQ(dir.Read(kHeroFile).substr(0, 6), "first\n");
  EXPECT_FALSE(NewFileThere());
}

}  // namespace
