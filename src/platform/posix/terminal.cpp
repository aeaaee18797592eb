// The POSIX terminal back end: standard output and standard input of the
// process, through the terminal encoder, the key decoder and the line
// editor. This file holds the back end's table, its set-up, the notes the
// signal handlers leave, and line input; the other rooms are named in
// terminal.h.
//
// The set-up runs once, when the program's main asks for the back end: the
// locale, standard output and input, the handlers, the foreground (a
// program started in the background waits, stopped, until it is in the
// foreground before it takes the terminal), the encoder, the program's
// mode. The notes are taken where the game draws (the size it wraps at),
// pauses, waits on the player, or asks for the size or a repaint.
//
// Line input: when the program owns the terminal, what is typed while it
// draws waits in the terminal's queue, and a read of line input then takes
// it through the line editor, echoed at the cursor. When standard input or
// output is not a terminal, line input is read a buffer at a time, as the C
// library would. Once the input has ended, every read returns -1 at once.
#include "platform/posix/terminal.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include "platform/console_backend.h"
#include "platform/line_editor.h"

namespace terminal {

bool input_is_terminal = false;
bool owned = false;

namespace {

bool repaint_due = false;  // a standing picture should be drawn again

bool CodesetIsSjis() {
  const char* codeset = nl_langinfo(CODESET);
  const char* sjis_names[] = {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"};
  for (const char* name : sjis_names)
    if (strcasecmp(codeset, name) == 0) return true;
  return false;
}

void SetUp() {
  setlocale(LC_CTYPE, "");
  const bool output_closed = OpenOutput();
  input_is_terminal = ReadOwnMode();
  // The handlers and the way out, whatever the output is: what the game
  // wrote last goes out however the process ends.
  InstallHandlers();
  if (output_closed) OutputFailed(EBADF);
  if (input_is_terminal) {
    WaitForTheForeground(STDIN_FILENO);
    ReadOwnMode();  // as the shell left it for the foreground
  } else if (output_is_terminal || dumb_terminal) {
    WaitForTheForeground(STDOUT_FILENO);
  }
  int width, rows;
  ReadSize(&width, &rows);
  BindEncoder(width, rows, CodesetIsSjis() ? 1 : 0);
  if (!input_is_terminal) return;
  MakeProgramMode();
  owned = output_is_terminal;
  if (owned) WantProgramMode(true);
}

void Write(const char* bytes, int count) {
  StartDrawing();
  TerminalOutputText(&screen, bytes, count);
}
void Place(int column, int row) {
  StartDrawing();
  TerminalOutputPlace(&screen, column, row);
}
void BeginScreen() {
  StartDrawing();
  static bool probed = false;  // the first clearing asks how the terminal shows ■
  if (!probed && output_is_terminal) {
    probed = true;
    screen.ambiguous = ProbeAmbiguousWidth();
  }
  TerminalOutputClear(&screen);
}

bool input_ended = false;

// A terminal the program owns: the line editor, a line at a time.
LineEditor editor;
int line_next = 0;  // the next byte of editor.line to deliver

// Edits one line of the terminal's input until it is done, or the input ends.
void ReadOwnLine() {
  LineEditorStart(&editor);
  line_next = 0;
  for (;;) {
    int key;
    if (!WaitKey(KeyDecoderPopKey, &key)) {
      input_ended = editor.length == 0;
      return;
    }
    int result = LineEditorKey(&editor, &screen, key);
    if (result == kLineInputEnds) input_ended = true;
    if (result != kLineGoesOn) return;
  }
}

// Not a terminal: a buffer at a time.
char input_buffer[512];  // bytes read and not yet delivered
int input_length = 0;    // bytes in input_buffer
int input_next = 0;      // next byte to deliver

int ReadChar() {
  TakeNotes();
  if (owned) {
    while (line_next >= editor.length) {
      if (input_ended) return -1;
      ShowCursor(true);  // the player types here
      ReadOwnLine();
      Flush();  // the line's end echoed
      RestartPacing();
    }
    return static_cast<unsigned char>(editor.line[line_next++]);
  }
  while (input_next >= input_length) {
    if (input_ended) return -1;
    if (input_is_terminal) ShowCursor(true);
    Flush();
    ssize_t n = read(STDIN_FILENO, input_buffer, sizeof input_buffer);
    RestartPacing();
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      input_ended = true;
      return -1;
    }
    input_length = static_cast<int>(n);
    input_next = 0;
  }
  return static_cast<unsigned char>(input_buffer[input_next++]);
}

int64_t NowSeconds() { return static_cast<int64_t>(time(nullptr)); }

int Interactive() {
  if (owned) return 1;
  return dumb_terminal && input_is_terminal ? kConsoleNoCursor : 0;
}

int RepaintWanted() { return TakeRepaintDue() ? 1 : 0; }

void ScreenSize(int* columns, int* rows) {
  TakeNotes();
  *columns = output_is_terminal ? screen.cursor.width : 0;
  *rows = output_is_terminal ? screen.cursor.rows : 0;
}

const ConsoleBackend terminal_backend = {
    Write,   Place,      BeginScreen, Sleep,         ReadChar,   KeyMode,   KeyWaiting,
    ReadKey, NowSeconds, Interactive, RepaintWanted, ScreenSize, KeysEnded, IdleTicks};

}  // namespace

// What the handlers noted, taken up outside them: a new size goes to the
// encoder (it wraps at the new width), and a standing picture is due to be
// drawn again. After a stop the shell has written where it liked: the
// terminal's cursor is anywhere, a kept picture is drawn again whole at the
// next flush (flowing, the shell's last line ended at the start of a row),
// and the pauses start anew.
void TakeNotes() {
  if (TakeResizeNote()) {
    int width, rows;
    ReadSize(&width, &rows);
    TerminalOutputResize(&screen, width, rows);
    repaint_due = true;
  }
  if (TakeContinueNote()) {
    if (input_is_terminal) {  // continued in the background: the foreground first
      WaitForTheForeground(STDIN_FILENO);
      HeldSignals held;
      HoldSignals(&held);
      RetakeProgramMode();
      ReleaseSignals(&held);
    }
    if (!screen.kept) screen.cursor.column = 0;
    TerminalOutputLoseCursor(&screen);
    ReadOutputProcessing();  // the shell may have changed it
    // While stopped the program was not in the foreground, so a resize then
    // went to the shell alone: the size is read again.
    int width, rows;
    ReadSize(&width, &rows);
    if (width != screen.cursor.width || rows != screen.cursor.rows)
      TerminalOutputResize(&screen, width, rows);
    screen.cursor_visible = 1;  // the way out showed it
    RestartPacing();
    repaint_due = true;
  }
}

void StartDrawing() {
  TakeNotes();
  ShowCursor(false);
}

bool RepaintPending() { return repaint_due || NotesWaiting(); }

bool TakeRepaintDue() {
  TakeNotes();
  bool due = repaint_due;
  repaint_due = false;
  return due;
}

}  // namespace terminal

// Each program's main asks once, before anything else: the back end is set
// up then.
const ConsoleBackend& PlatformConsoleBackend() {
  static bool set_up = false;
  if (!set_up) {
    set_up = true;
    terminal::SetUp();
  }
  return terminal::terminal_backend;
}
