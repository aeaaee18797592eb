// The Windows console back end: the console of standard output and input.
//
// Output to a console goes through console_text's conversion: the shared
// cursor model, so that a lead byte written alone joins the trail written
// next as the console does, and each character from code page 932 to UTF-16
// written with WriteConsoleW, so that it shows right whatever code page the
// console is set to. Placements go to SetConsoleCursorPosition, and the
// screen is emptied by filling it with blanks. When standard output is not a console, the bytes go
// out as they are and placements and clearing send nothing.
//
// Line input is the C library's getchar (the console's own line editing and
// echo). Key polling is _kbhit and _getch, their codes taken through the
// key reader (key_reader.h): a key without a character is a direction or
// nothing, a double-byte character nothing. Sleeps are Sleep with the system timer at 1 ms
// while the program runs. The console's input mode comes back on every way
// out: exit, and Ctrl-C, Ctrl-Break or closing the window.
#include <conio.h>
#include <windows.h>
// After windows.h:
#include <mmsystem.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "platform/console_backend.h"
#include "platform/windows/console_text.h"
#include "platform/windows/key_reader.h"

namespace {

HANDLE out = INVALID_HANDLE_VALUE;  // standard output
HANDLE in = INVALID_HANDLE_VALUE;   // standard input
bool started = false;
bool out_is_console = false;
bool in_is_console = false;
DWORD own_input_mode = 0;  // the input mode as the program found it
ConsoleText screen;        // the conversion, and where the console's cursor stands

KeyReader keys = {-1};            // the key reader's state between two codes
int key_codes[kKeyReaderOutMax];  // codes given by the reader and not yet read
int key_count = 0;                // codes in key_codes
int key_next = 0;                 // the next one to deliver

void RestoreConsole() {
  if (in_is_console) SetConsoleMode(in, own_input_mode);
  timeEndPeriod(1);
}

void RestoreAtExit() { RestoreConsole(); }

BOOL WINAPI OnControl(DWORD) {
  RestoreConsole();
  return FALSE;  // and then the default: the process ends
}

void SendToConsole(const wchar_t* text, int count) {
  DWORD written;
  WriteConsoleW(out, text, static_cast<DWORD>(count), &written, nullptr);
}

void PlaceOnConsole(int column, int row) {
  COORD place = {static_cast<SHORT>(column), static_cast<SHORT>(row)};
  SetConsoleCursorPosition(out, place);
}

void Start() {
  if (started) return;
  started = true;
  out = GetStdHandle(STD_OUTPUT_HANDLE);
  in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  out_is_console = GetConsoleMode(out, &mode) != 0;
  in_is_console = GetConsoleMode(in, &own_input_mode) != 0;
  int width = 80, rows = 1 << 30;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out_is_console && GetConsoleScreenBufferInfo(out, &info)) {
    width = info.dwSize.X;
    rows = info.dwSize.Y;
  }
  ConsoleTextInit(&screen, SendToConsole, PlaceOnConsole, width, rows);
  timeBeginPeriod(1);
  atexit(RestoreAtExit);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

void ConsoleWriteBytes(const char* bytes, int count) {
  Start();
  if (!out_is_console) {
    DWORD written;
    WriteFile(out, bytes, static_cast<DWORD>(count), &written, nullptr);
    return;
  }
  ConsoleTextWrite(&screen, bytes, count);
}

void ConsolePlace(int column, int row) {
  Start();
  if (!out_is_console) return;
  PlaceOnConsole(column, row);
  CursorPlace(&screen.cursor, column, row);
}

void ConsoleBegin() {
  Start();
  if (!out_is_console) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y), done;
  COORD home = {0, 0};
  FillConsoleOutputCharacterW(out, L' ', cells, home, &done);
  FillConsoleOutputAttribute(out, info.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(out, home);
  CursorHome(&screen.cursor);
}

void ConsolePause(int ms) {
  Start();
  if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

int ConsoleLineChar() {
  Start();
  int c = getchar();
  return c == EOF ? -1 : c;
}

void ConsoleKeys(int on) {
  Start();
  if (on) return;
  if (in_is_console) FlushConsoleInputBuffer(in);  // keys not read are dropped
  KeyReaderReset(&keys);
  key_count = 0;
  key_next = 0;
}

// Takes one code of the console's key reader.
void TakeCode(int code) {
  key_count = KeyReaderTake(&keys, code, key_codes);
  key_next = 0;
}

int ConsoleKeyReady() {
  Start();
  while (key_next >= key_count && _kbhit()) TakeCode(_getch());
  return key_next < key_count ? 1 : 0;
}

int ConsoleKey() {
  Start();
  while (key_next >= key_count) TakeCode(_getch());
  return key_codes[key_next++];
}

int64_t ConsoleClock() { return static_cast<int64_t>(time(nullptr)); }

int ConsolePlayer() {
  Start();
  return out_is_console && in_is_console ? 1 : 0;
}

void ConsoleSize(int* columns, int* rows) {
  Start();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!out_is_console || !GetConsoleScreenBufferInfo(out, &info)) return;
  *columns = info.srWindow.Right - info.srWindow.Left + 1;
  *rows = info.srWindow.Bottom - info.srWindow.Top + 1;
}

// The console sends no signal when its window changes size: the size is
// read on each call and a change since the last one asks for a repaint.
int seen_columns = -1, seen_rows = -1;  // the window's size at the last call
int ConsoleRepaint() {
  int columns = 0, rows = 0;
  ConsoleSize(&columns, &rows);
  bool changed = seen_columns >= 0 && (columns != seen_columns || rows != seen_rows);
  seen_columns = columns;
  seen_rows = rows;
  return changed ? 1 : 0;
}

const ConsoleBackend windows_backend = {
    ConsoleWriteBytes, ConsolePlace, ConsoleBegin, ConsolePause,  ConsoleLineChar, ConsoleKeys,
    ConsoleKeyReady,   ConsoleKey,   ConsoleClock, ConsolePlayer, ConsoleRepaint,  ConsoleSize};

}  // namespace

const ConsoleBackend& PlatformConsoleBackend() { return windows_backend; }
