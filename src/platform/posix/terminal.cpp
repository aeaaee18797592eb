// The POSIX terminal back end: standard output and standard input of the
// process, through the terminal encoder, the key decoder and the line
// editor. Its rooms: modes.cpp (the terminal's modes, the signals, the way
// out), pacing.cpp, keys.cpp (key polling) and this file, the back end's
// table with line input.
//
// Line input: when the program owns the terminal, what is typed while it
// draws waits in the terminal's queue, and a read of line input then takes
// it through the line editor, echoed at the cursor. When standard input or
// output is not a terminal, line input is read a buffer at a time, as the C
// library would. Once the input has ended, every read returns -1 at once.
#include "platform/posix/terminal.h"

#include <errno.h>
#include <time.h>
#include <unistd.h>

#include "platform/console_backend.h"
#include "platform/line_editor.h"

namespace terminal {

namespace {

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
  Start();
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
  Start();
  return owned ? 1 : 0;
}

int RepaintWanted() { return TakeRepaintDue() ? 1 : 0; }

void ScreenSize(int* columns, int* rows) {
  Start();
  *columns = output_is_terminal ? screen.cursor.width : 0;
  *rows = output_is_terminal ? screen.cursor.rows : 0;
}

const ConsoleBackend terminal_backend = {Write,      Place,       BeginScreen,   Sleep,
                                         ReadChar,   KeyMode,     KeyWaiting,    ReadKey,
                                         NowSeconds, Interactive, RepaintWanted, ScreenSize};

}  // namespace

}  // namespace terminal

const ConsoleBackend& PlatformConsoleBackend() { return terminal::terminal_backend; }
