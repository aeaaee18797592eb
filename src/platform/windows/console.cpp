// The Windows console back end: the console of standard output and input.
//
// Output to a console goes through console_text's conversion: the shared
// cursor model, so that a lead byte written alone joins the trail written
// next as the console does, and each character from code page 932 to UTF-16
// written with WriteConsoleW, so that it shows right whatever code page the
// console is set to. Placements go to SetConsoleCursorPosition, and the
// screen is emptied by filling it with blanks. The cursor is hidden while
// the program draws and shows while a line is read. When standard output
// is not a console, the bytes go out as they are and placements and
// clearing send nothing.
//
// Line input is the C library's getchar (the console's own line editing and
// echo). Key polling is _kbhit and _getch, their codes taken through the
// key reader (key_reader.h): a key without a character is a direction or
// nothing, a double-byte character nothing (a lead byte waits for its trail
// only where the console's input code page is 932). Pauses keep to a
// running deadline (pacing.h) with the system timer at 1 ms while the
// program runs. The console sends no signal when its window changes size:
// the size is read at each repaint question and each line read, and a
// window-size event in the console's input (the program asks for them)
// asks for a repaint too, so that a resize there and back between two
// questions is not missed. Such events, and the releases of keys, are taken
// from the front of the input before each key poll.
//
// The way out, on exit and on Ctrl-C, Ctrl-Break or closing the window: the
// cursor to the start of the row below everything drawn (what the console
// echoed of a line not yet ended too) and shown again,
// what was typed ahead dropped (so that none of it reaches the command
// prompt), the console's input mode as the program found it. The console
// calls the control handler on a thread of its own while the program goes
// on, so the console's output and the way out take one lock: once the
// handler has given the console back, nothing more is drawn, and it ends
// the process with the status the system's own handler gives a Ctrl-C,
// STATUS_CONTROL_C_EXIT.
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
#include "platform/windows/pacing.h"

namespace {

HANDLE out = INVALID_HANDLE_VALUE;  // standard output
HANDLE in = INVALID_HANDLE_VALUE;   // standard input
bool started = false;
bool out_is_console = false;
bool in_is_console = false;
DWORD own_input_mode = 0;               // the input mode as the program found it
CONSOLE_CURSOR_INFO own_cursor;         // the cursor's shape and visibility as found
bool cursor_hidden = false;             // the program hid the cursor
ConsoleText screen;                     // the conversion, and where the console's cursor stands
SRWLOCK output_lock = SRWLOCK_INIT;     // the console's output and the way out, one at a time
volatile LONG leaving = 0;              // 1 once the way out has begun (exit or the handler)
int seen_columns = -1, seen_rows = -1;  // the window's size when last read
bool size_event = false;                // a window-size event came since the last question

KeyReader keys = {-1, 0};         // the key reader's state between two codes
int key_codes[kKeyReaderOutMax];  // codes given by the reader and not yet read
int key_count = 0;                // codes in key_codes
int key_next = 0;                 // the next one to deliver

void Lock() { AcquireSRWLockExclusive(&output_lock); }
void Unlock() { ReleaseSRWLockExclusive(&output_lock); }

void SendToConsole(const wchar_t* text, int count) {
  DWORD written;
  WriteConsoleW(out, text, static_cast<DWORD>(count), &written, nullptr);
}

int PlaceOnConsole(int column, int row) {
  COORD place = {static_cast<SHORT>(column), static_cast<SHORT>(row)};
  return SetConsoleCursorPosition(out, place) ? 1 : 0;
}

// Shows or hides the cursor, calling the console only for a change; shown,
// it takes the shape it had when the program started.
void ShowCursor(bool show) {
  if (!out_is_console || !own_cursor.bVisible || cursor_hidden == !show) return;
  CONSOLE_CURSOR_INFO info = own_cursor;
  info.bVisible = show ? TRUE : FALSE;
  if (SetConsoleCursorInfo(out, &info)) cursor_hidden = !show;
}

// The window's size, and the buffer's in the cursor model, as they are now;
// true when the window's size differs from the one last read.
bool ReadSize() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!out_is_console || !GetConsoleScreenBufferInfo(out, &info)) return false;
  if (info.dwSize.X != screen.cursor.width || info.dwSize.Y != screen.cursor.rows)
    CursorResize(&screen.cursor, info.dwSize.X, info.dwSize.Y);
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  bool changed = seen_columns >= 0 && (columns != seen_columns || rows != seen_rows);
  seen_columns = columns;
  seen_rows = rows;
  return changed;
}

// The console's cursor where the console itself left it (echoing a line as
// it was typed), followed by the model.
void FollowConsoleCursor() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!out_is_console || !GetConsoleScreenBufferInfo(out, &info)) return;
  ConsoleTextFollow(&screen, info.dwCursorPosition.X, info.dwCursorPosition.Y);
}

// Takes from the front of the console's input what no key read gives: the
// releases of keys (but Alt's, which may carry a character typed by its
// code) and events other than keys; a window-size event among them is noted.
void TakeConsoleEvents() {
  if (!in_is_console) return;
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!PeekConsoleInputW(in, &record, 1, &got) || got == 0) return;
    if (record.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      if (key.bKeyDown || (key.wVirtualKeyCode == VK_MENU && key.uChar.UnicodeChar != 0)) return;
    }
    if (!ReadConsoleInputW(in, &record, 1, &got) || got == 0) return;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) size_event = true;
  }
}

// The way out, once, from exit or the control handler. The handler keeps
// the lock (keep_locked): the program draws nothing after it.
void Leave(bool keep_locked) {
  if (InterlockedCompareExchange(&leaving, 1, 0) != 0) return;
  Lock();
  if (out_is_console) {
    FollowConsoleCursor();  // after what was typed on a line not ended, say
    ConsoleTextEnd(&screen);
    ShowCursor(true);
  }
  if (in_is_console) {
    FlushConsoleInputBuffer(in);
    SetConsoleMode(in, own_input_mode);
  }
  timeEndPeriod(1);
  if (!keep_locked) Unlock();
}

void LeaveAtExit() { Leave(false); }

BOOL WINAPI OnControl(DWORD type) {
  Leave(true);
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
  return FALSE;  // the window closes, or the session ends: the system ends the process
}

void Start() {
  if (started) return;
  started = true;
  out = GetStdHandle(STD_OUTPUT_HANDLE);
  in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  out_is_console = GetConsoleMode(out, &mode) != 0;
  in_is_console = GetConsoleMode(in, &own_input_mode) != 0;
  // The console tells of its changes of size in its input.
  if (in_is_console) SetConsoleMode(in, own_input_mode | ENABLE_WINDOW_INPUT);
  KeyReaderInit(&keys, in_is_console ? GetConsoleCP() : 932);
  if (!out_is_console || !GetConsoleCursorInfo(out, &own_cursor)) own_cursor.bVisible = FALSE;
  int width = 80, rows = 1 << 30;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out_is_console && GetConsoleScreenBufferInfo(out, &info)) {
    width = info.dwSize.X;
    rows = info.dwSize.Y;
  }
  ConsoleTextInit(&screen, SendToConsole, PlaceOnConsole, width, rows);
  ReadSize();
  timeBeginPeriod(1);
  atexit(LeaveAtExit);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

// The console's output, for the program's drawing: the cursor hidden.
void BeginDrawing() {
  Start();
  Lock();
  ShowCursor(false);
}

void ConsoleWriteBytes(const char* bytes, int count) {
  BeginDrawing();
  if (out_is_console) {
    ConsoleTextWrite(&screen, bytes, count);
  } else {
    DWORD written;
    WriteFile(out, bytes, static_cast<DWORD>(count), &written, nullptr);
  }
  Unlock();
}

void ConsolePlace(int column, int row) {
  BeginDrawing();
  if (out_is_console) ConsoleTextPlace(&screen, column, row);
  Unlock();
}

void ConsoleBegin() {
  BeginDrawing();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out_is_console && GetConsoleScreenBufferInfo(out, &info)) {
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y), done;
    COORD home = {0, 0};
    FillConsoleOutputCharacterW(out, L' ', cells, home, &done);
    FillConsoleOutputAttribute(out, info.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(out, home);
    ConsoleTextCleared(&screen);
  }
  Unlock();
}

void ConsolePause(int ms) {
  Start();
  WindowsPause(ms);
}

int ConsoleLineChar() {
  Start();
  Lock();
  ShowCursor(true);  // the player types here
  Unlock();
  int c = getchar();
  Lock();
  ReadSize();
  FollowConsoleCursor();  // the console echoed what was typed
  Unlock();
  WindowsRestartPacing();
  return c == EOF ? -1 : c;
}

void ConsoleKeys(int on) {
  Start();
  if (on) {
    if (in_is_console) KeyReaderInit(&keys, GetConsoleCP());  // chcp may have changed it
    return;
  }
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
  TakeConsoleEvents();
  while (key_next >= key_count && _kbhit()) TakeCode(_getch());
  return key_next < key_count ? 1 : 0;
}

int ConsoleKey() {
  Start();
  bool waited = false;
  while (key_next >= key_count) {
    waited = waited || !_kbhit();
    TakeCode(_getch());
  }
  if (waited) WindowsRestartPacing();
  return key_codes[key_next++];
}

// The console's keyboard does not end (a read waits for the next key).
int ConsoleKeysOver() { return 0; }

// _kbhit cannot be waited on: a tick at a time, as the keys are polled.
int ConsoleIdle(int tick_ms, int) {
  ConsolePause(tick_ms);
  return 1;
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

// A change of the window's size since the last question, or a window-size
// event (a size there and back between two questions), asks for a repaint.
int ConsoleRepaint() {
  Start();
  TakeConsoleEvents();
  Lock();
  bool changed = ReadSize();
  Unlock();
  changed = changed || size_event;
  size_event = false;
  return changed ? 1 : 0;
}

const ConsoleBackend windows_backend = {
    ConsoleWriteBytes, ConsolePlace,    ConsoleBegin,    ConsolePause, ConsoleLineChar,
    ConsoleKeys,       ConsoleKeyReady, ConsoleKey,      ConsoleClock, ConsolePlayer,
    ConsoleRepaint,    ConsoleSize,     ConsoleKeysOver, ConsoleIdle};

}  // namespace

const ConsoleBackend& PlatformConsoleBackend() { return windows_backend; }
