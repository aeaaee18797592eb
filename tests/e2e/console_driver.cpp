// A player's hands and eyes on a Windows console, for the checks under wine:
// it attaches to the console of a running program, found by its file name,
// and does what its arguments say, in order.
//
//   console_driver PROGRAM.exe COMMAND...
//   console_driver run FILE PROGRAM.exe
//   console_driver gone PROGRAM.exe SECONDS
//
// The second form starts the program on the driver's own console, as the
// command prompt does, waits for it and writes its exit code as Windows
// gives it, in hex, to FILE (0x00000000; 0xC000013A after a Ctrl-C); before
// that, the console as the program left it: to FILE.cursor its cursor (as
// the cursor command gives it) and to FILE.screen its window's rows (as the
// screen command), what the shell's next line would go on from. The
// third waits until no program of that name runs (status 1 if one still
// does in time).
//
//   key NAME           a key pressed and released (WriteConsoleInputW): one
//                      character, or one of enter esc space backspace up down
//                      left right pageup pagedown home end insert delete
//                      ctrl-c. Wine's _kbhit passes over the last event in
//                      the queue and over keys that type no character: a key
//                      with no character reaches the program only once a
//                      character key follows it.
//   hold CHARACTER     a key pressed and not released: its key-down event
//                      alone. Under wine the key polling does not see it
//                      while it is the last event; a line read takes it.
//   type TEXT          each character of TEXT a key
//   nosizeevents       the console's input no longer tells of changes of
//                      its size (ENABLE_WINDOW_INPUT off, as the program
//                      found it), so that a resize puts no event behind a
//                      key held
//   size COLUMNS ROWS  the console's buffer and window made that size
//   wait TEXT SECONDS  until a row shows TEXT; status 1 if none does in time
//   waitrow N TEXT SECONDS   until row N begins with TEXT; status 1 if not in time
//   waitchange N SECONDS     until row N differs from what it held at first
//   waitcursor STATE SECONDS until the cursor is shown (STATE shown) or hidden
//   seecursor STATE TEXT SECONDS  watched closely (each millisecond) until a
//                      row shows TEXT with the cursor in STATE: for a moment
//                      that may pass quickly
//   row N              row N as text (UTF-8, trailing blanks cut)
//   screen             every row of the window so, one a line
//   cursor             the cursor: "COLUMN ROW shown" or "... hidden"
//   sleep MS           a pause between two commands
//
// The program is waited for up to 60 s. What the console holds is read back
// cell by cell (ReadConsoleOutputCharacterW); wine's console gives a
// full-width character one cell, so the columns after one on a row are
// wine's, not the game's. The driver ignores the Ctrl-C it sends (it
// reaches every process on the console) and any other. Status 0 when every command was done, 1 when
// a wait ran out, 2 when the program or its console could not be reached or an argument is wrong.
#include <windows.h>
// After windows.h:
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tlhelp32.h>
#include <wchar.h>

namespace {

HANDLE console_in = INVALID_HANDLE_VALUE;
HANDLE console_out = INVALID_HANDLE_VALUE;
HANDLE report = INVALID_HANDLE_VALUE;  // standard output as the driver was started with it

DWORD FindProcess(const wchar_t* name) {
  DWORD found = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  if (Process32FirstW(snapshot, &entry)) {
    do {
      if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
    } while (Process32NextW(snapshot, &entry));
  }
  CloseHandle(snapshot);
  return found;
}

BOOL WINAPI IgnoreControl(DWORD) { return TRUE; }

bool Attach(const wchar_t* name) {
  report = GetStdHandle(STD_OUTPUT_HANDLE);  // attaching may point it at the console
  for (int tries = 0; tries < 1200; ++tries) {
    DWORD pid = FindProcess(name);
    FreeConsole();
    if (pid != 0 && AttachConsole(pid)) {
      SetConsoleCtrlHandler(IgnoreControl, TRUE);
      console_in =
          CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
      console_out =
          CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
      return console_in != INVALID_HANDLE_VALUE && console_out != INVALID_HANDLE_VALUE;
    }
    Sleep(50);
  }
  return false;
}

void Print(const char* text) {
  DWORD written;
  WriteFile(report, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
}

struct NamedKey {
  const char* name;
  WORD virtual_key;
  WORD scan;
  wchar_t character;
  DWORD state;  // control key state
};

const NamedKey kNamedKeys[] = {
    {"enter", VK_RETURN, 0x1C, L'\r', 0},
    {"esc", VK_ESCAPE, 0x01, 0x1B, 0},
    {"space", VK_SPACE, 0x39, L' ', 0},
    {"backspace", VK_BACK, 0x0E, 0x08, 0},
    {"up", VK_UP, 0x48, 0, ENHANCED_KEY},
    {"down", VK_DOWN, 0x50, 0, ENHANCED_KEY},
    {"left", VK_LEFT, 0x4B, 0, ENHANCED_KEY},
    {"right", VK_RIGHT, 0x4D, 0, ENHANCED_KEY},
    {"pageup", VK_PRIOR, 0x49, 0, ENHANCED_KEY},
    {"pagedown", VK_NEXT, 0x51, 0, ENHANCED_KEY},
    {"home", VK_HOME, 0x47, 0, ENHANCED_KEY},
    {"end", VK_END, 0x4F, 0, ENHANCED_KEY},
    {"insert", VK_INSERT, 0x52, 0, ENHANCED_KEY},
    {"delete", VK_DELETE, 0x53, 0, ENHANCED_KEY},
    {"ctrl-c", 'C', 0x2E, 0x03, LEFT_CTRL_PRESSED},
};

bool Press(WORD virtual_key, WORD scan, wchar_t character, DWORD state) {
  INPUT_RECORD records[2];
  for (int k = 0; k < 2; ++k) {
    records[k].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = records[k].Event.KeyEvent;
    key.bKeyDown = k == 0;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtual_key;
    key.wVirtualScanCode = scan;
    key.uChar.UnicodeChar = character;
    key.dwControlKeyState = state;
  }
  DWORD written = 0;
  return WriteConsoleInputW(console_in, records, 2, &written) && written == 2;
}

bool PressCharacter(wchar_t c) {
  SHORT mapped = VkKeyScanW(c);
  WORD virtual_key = mapped == -1 ? 0 : static_cast<WORD>(mapped & 0xFF);
  DWORD state = mapped != -1 && (mapped & 0x100) ? SHIFT_PRESSED : 0;
  WORD scan = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
  return Press(virtual_key, scan, c, state);
}

// The key-down event of a character alone.
bool Hold(const char* utf8) {
  wchar_t wide[4];
  if (MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 4) != 2) return false;  // one character
  SHORT mapped = VkKeyScanW(wide[0]);
  WORD virtual_key = mapped == -1 ? 0 : static_cast<WORD>(mapped & 0xFF);
  INPUT_RECORD record;
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  key.bKeyDown = TRUE;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = virtual_key;
  key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
  key.uChar.UnicodeChar = wide[0];
  key.dwControlKeyState = mapped != -1 && (mapped & 0x100) ? SHIFT_PRESSED : 0;
  DWORD written = 0;
  return WriteConsoleInputW(console_in, &record, 1, &written) && written == 1;
}

bool PressText(const char* utf8) {
  wchar_t wide[512];
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 512);
  if (n <= 0) return false;
  for (int k = 0; k + 1 < n; ++k)
    if (!PressCharacter(wide[k])) return false;
  return true;
}

bool PressKey(const char* name) {
  for (const NamedKey& key : kNamedKeys)
    if (strcmp(name, key.name) == 0)
      return Press(key.virtual_key, key.scan, key.character, key.state);
  wchar_t wide[4];
  if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, 4) != 2) return false;  // one character
  return PressCharacter(wide[0]);
}

// Row r of the buffer as UTF-8, trailing blanks cut.
void ReadRow(int r, int width, char* out, int capacity) {
  wchar_t cells[1024];
  if (width > 1024) width = 1024;
  DWORD got = 0;
  COORD from = {0, static_cast<SHORT>(r)};
  if (!ReadConsoleOutputCharacterW(console_out, cells, static_cast<DWORD>(width), from, &got))
    got = 0;
  while (got > 0 && (cells[got - 1] == L' ' || cells[got - 1] == 0)) --got;
  int n = got > 0 ? WideCharToMultiByte(CP_UTF8, 0, cells, static_cast<int>(got), out, capacity - 1,
                                        nullptr, nullptr)
                  : 0;
  out[n > 0 ? n : 0] = 0;
}

bool Window(CONSOLE_SCREEN_BUFFER_INFO* info) {
  return GetConsoleScreenBufferInfo(console_out, info) != 0;
}

bool ShowsText(const char* text) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!Window(&info)) return false;
  for (int r = info.srWindow.Top; r <= info.srWindow.Bottom; ++r) {
    char row[4096];
    ReadRow(r, info.dwSize.X, row, sizeof row);
    if (strstr(row, text) != nullptr) return true;
  }
  return false;
}

bool RowBegins(int r, const char* text) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!Window(&info)) return false;
  char row[4096];
  ReadRow(r, info.dwSize.X, row, sizeof row);
  return strncmp(row, text, strlen(text)) == 0;
}

// 1 when the cursor is shown, 0 when hidden, -1 when it cannot be read.
int CursorShown() {
  CONSOLE_CURSOR_INFO shape;
  if (!GetConsoleCursorInfo(console_out, &shape)) return -1;
  return shape.bVisible ? 1 : 0;
}

// Waits until the condition holds, looking every step milliseconds; false
// when the seconds ran out.
template <typename Condition>
bool WaitFor(Condition holds, const char* what, int seconds, DWORD step) {
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000u;
  while (!holds()) {
    if (GetTickCount64() > until) {
      fprintf(stderr, "console_driver: not seen in %d s: %s\n", seconds, what);
      return false;
    }
    Sleep(step);
  }
  return true;
}

bool Resize(int columns, int rows) {
  COORD size = {static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
  SMALL_RECT window = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  // Shrinking, the window goes first; growing, the buffer does.
  SetConsoleWindowInfo(console_out, TRUE, &window);
  bool ok = SetConsoleScreenBufferSize(console_out, size) != 0;
  return SetConsoleWindowInfo(console_out, TRUE, &window) && ok;
}

int Usage(const char* what) {
  fprintf(stderr, "console_driver: %s\n", what);
  return 2;
}

// Runs the program on this console and notes its exit code in the file.
int Run(const char* file, const char* program) {
  SetConsoleCtrlHandler(IgnoreControl, TRUE);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION process;
  char command[MAX_PATH + 2];
  snprintf(command, sizeof command, "%s", program);
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                      &process))
    return Usage("cannot start the program");
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  console_out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  CONSOLE_CURSOR_INFO shape;
  char name[MAX_PATH + 16];
  snprintf(name, sizeof name, "%s.cursor", file);
  FILE* cursor = fopen(name, "wb");
  if (cursor != nullptr && Window(&info) && GetConsoleCursorInfo(console_out, &shape))
    fprintf(cursor, "%d %d %s\n", info.dwCursorPosition.X, info.dwCursorPosition.Y,
            shape.bVisible ? "shown" : "hidden");
  if (cursor != nullptr) fclose(cursor);
  snprintf(name, sizeof name, "%s.screen", file);
  FILE* screen = fopen(name, "wb");
  if (screen != nullptr && Window(&info)) {
    for (int r = info.srWindow.Top; r <= info.srWindow.Bottom; ++r) {
      char row[4096];
      ReadRow(r, info.dwSize.X, row, sizeof row);
      fprintf(screen, "%s\n", row);
    }
  }
  if (screen != nullptr) fclose(screen);
  FILE* out = fopen(file, "w");
  if (out == nullptr) return Usage("cannot write the exit code");
  fprintf(out, "0x%08lX\n", static_cast<unsigned long>(code));
  fclose(out);
  return 0;
}

}  // namespace

int Drive(int argc, char** argv) {
  if (argc < 2) return Usage("which program?");
  if (strcmp(argv[1], "run") == 0)
    return argc == 4 ? Run(argv[2], argv[3]) : Usage("run FILE PROGRAM");
  wchar_t program[MAX_PATH];
  if (strcmp(argv[1], "gone") == 0) {
    if (argc != 4 || MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, program, MAX_PATH) <= 0)
      return Usage("gone PROGRAM SECONDS");
    return WaitFor([&] { return FindProcess(program) == 0; }, argv[2], atoi(argv[3]), 50) ? 0 : 1;
  }
  if (MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, program, MAX_PATH) <= 0)
    return Usage("a bad program name");
  if (!Attach(program)) return Usage("cannot reach the program's console");
  for (int i = 2; i < argc; ++i) {
    const char* command = argv[i];
    if (strcmp(command, "key") == 0 && i + 1 < argc) {
      if (!PressKey(argv[++i])) return Usage("a key that cannot be pressed");
    } else if (strcmp(command, "hold") == 0 && i + 1 < argc) {
      if (!Hold(argv[++i])) return Usage("a key that cannot be held");
    } else if (strcmp(command, "nosizeevents") == 0) {
      DWORD mode = 0;
      if (!GetConsoleMode(console_in, &mode) ||
          !SetConsoleMode(console_in, mode & ~static_cast<DWORD>(ENABLE_WINDOW_INPUT)))
        return Usage("cannot set the input's mode");
    } else if (strcmp(command, "type") == 0 && i + 1 < argc) {
      if (!PressText(argv[++i])) return Usage("a text that cannot be typed");
    } else if (strcmp(command, "size") == 0 && i + 2 < argc) {
      if (!Resize(atoi(argv[i + 1]), atoi(argv[i + 2]))) return Usage("cannot resize");
      i += 2;
    } else if (strcmp(command, "wait") == 0 && i + 2 < argc) {
      const char* text = argv[i + 1];
      if (!WaitFor([&] { return ShowsText(text); }, text, atoi(argv[i + 2]), 50)) return 1;
      i += 2;
    } else if (strcmp(command, "waitrow") == 0 && i + 3 < argc) {
      const int r = atoi(argv[i + 1]);
      const char* text = argv[i + 2];
      if (!WaitFor([&] { return RowBegins(r, text); }, text, atoi(argv[i + 3]), 20)) return 1;
      i += 3;
    } else if (strcmp(command, "waitchange") == 0 && i + 2 < argc) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      if (!Window(&info)) return Usage("no screen buffer");
      const int r = atoi(argv[i + 1]);
      static char first[4096];
      ReadRow(r, info.dwSize.X, first, sizeof first);
      auto differs = [&] {
        char now[4096];
        ReadRow(r, info.dwSize.X, now, sizeof now);
        return strcmp(now, first) != 0;
      };
      if (!WaitFor(differs, "a change of the row", atoi(argv[i + 2]), 20)) return 1;
      i += 2;
    } else if (strcmp(command, "waitcursor") == 0 && i + 2 < argc) {
      const int want = strcmp(argv[i + 1], "shown") == 0 ? 1 : 0;
      if (!WaitFor([&] { return CursorShown() == want; }, argv[i + 1], atoi(argv[i + 2]), 20))
        return 1;
      i += 2;
    } else if (strcmp(command, "seecursor") == 0 && i + 3 < argc) {
      const int want = strcmp(argv[i + 1], "shown") == 0 ? 1 : 0;
      const char* text = argv[i + 2];
      // The text is looked at first: the cursor in that state after it was
      // in that state while the text showed.
      auto seen = [&] { return ShowsText(text) && CursorShown() == want; };
      if (!WaitFor(seen, text, atoi(argv[i + 3]), 1)) return 1;
      i += 3;
    } else if (strcmp(command, "row") == 0 && i + 1 < argc) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      if (!Window(&info)) return Usage("no screen buffer");
      char row[4096];
      ReadRow(atoi(argv[++i]), info.dwSize.X, row, sizeof row);
      Print(row);
      Print("\n");
    } else if (strcmp(command, "screen") == 0) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      if (!Window(&info)) return Usage("no screen buffer");
      for (int r = info.srWindow.Top; r <= info.srWindow.Bottom; ++r) {
        char row[4096];
        ReadRow(r, info.dwSize.X, row, sizeof row);
        Print(row);
        Print("\n");
      }
    } else if (strcmp(command, "cursor") == 0) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      CONSOLE_CURSOR_INFO shape;
      if (!Window(&info) || !GetConsoleCursorInfo(console_out, &shape)) return Usage("no cursor");
      char line[64];
      snprintf(line, sizeof line, "%d %d %s\n", info.dwCursorPosition.X, info.dwCursorPosition.Y,
               shape.bVisible ? "shown" : "hidden");
      Print(line);
    } else if (strcmp(command, "sleep") == 0 && i + 1 < argc) {
      Sleep(static_cast<DWORD>(atoi(argv[++i])));
    } else {
      return Usage("an unknown command or a missing argument");
    }
  }
  return 0;
}

// The arguments come in UTF-16 (the ANSI code page would lose the game's
// texts) and are taken as UTF-8 from here on.
int wmain(int argc, wchar_t** wide) {
  static char text[16384];
  static char* argv[64];
  if (argc > 64) return Usage("too many arguments");
  int used = 0;
  for (int i = 0; i < argc; ++i) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text + used,
                                static_cast<int>(sizeof text) - used, nullptr, nullptr);
    if (n <= 0) return Usage("an argument too long");
    argv[i] = text + used;
    used += n;
  }
  return Drive(argc, argv);
}
