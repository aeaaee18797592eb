// The line editor, fed typed bytes as the terminal sends them (through the
// key decoder, as the terminal back end does): the line it gives and what a
// terminal shows of its echo.
#include "platform/line_editor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/key_decoder.h"
#include "terminal_renderer.h"

namespace {

std::string sent;
void Sink(const char* bytes, int count) { sent.append(bytes, static_cast<size_t>(count)); }

struct Typed {
  const char* what;
  int column, row;       // where the cursor stands when the line begins
  int sjis_terminal;     // the terminal sends and shows Shift_JIS
  std::string keys;      // the bytes typed
  int result;            // what the last key gave
  std::string line;      // the line, in the code page
  std::string row_text;  // the row where the line began, as the terminal shows it
  std::string next_row;  // and the row below it
};

TEST(LineEditor, TypedKeysGiveTheLineAndItsEcho) {
  const std::string a4095(4095, 'a');
  const Typed cases[] = {
      {"letters and Enter", 44, 10, 0, "abc\r", kLineDone, "abc\n", "abc", ""},
      {"a full-width character typed in UTF-8, taken back whole", 44, 10, 0, "x\xE3\x81\x82\x7F\r",
       kLineDone, "x\n", "x", ""},
      {"two Backspaces take both characters", 44, 10, 0, "x\xE3\x81\x82\x7F\x08\r", kLineDone, "\n",
       "", ""},
      {"Ctrl-U takes the whole line", 44, 10, 0, "ab\xE3\x81\x82\x15z\r", kLineDone, "z\n", "z",
       ""},
      {"Ctrl-D on an empty line ends the input", 44, 10, 0, "\x04", kLineInputEnds, "", "", ""},
      {"Ctrl-D on a line gives it as it stands", 44, 10, 0, "ab\x04", kLineDone, "ab", "ab", ""},
      {"arrows, Escape, Alt and control bytes edit nothing", 44, 10, 0,
       "a\x1b[D\x1bOA\x01"
       "b\x1b\x1b[C\x1bx\r",
       kLineDone, "ab\n", "ab", ""},
      {"a character in the last column, taken back", 78, 10, 0, "ab\x7F\r", kLineDone, "a\n", "a",
       ""},
      {"a character that wrapped is taken back from both rows", 78, 10, 0, "a\xE3\x81\x82\x7F\r",
       kLineDone, "a\n", "a", ""},
      {"a character the code page lacks is a placeholder; a broken byte is dropped", 44, 10, 0,
       "\xF0\x9F\x98\x80\xFFz\r", kLineDone, "?z\n", "?z", ""},
      {"a Shift_JIS terminal types the code page", 44, 10, 1, "\x82\xA0\x82 z\r", kLineDone,
       "\x82\xA0? z\n", "\x82\xA0? z", ""},
      {"a line longer than the buffer keeps what fits", 0, 0, 0, std::string(5000, 'a') + "\r",
       kLineDone, a4095 + "\n", std::string(80, 'a'), std::string(80, 'a')},
  };
  setlocale(LC_CTYPE, "C.UTF-8");
  for (const Typed& c : cases) {
    TerminalOutput out;
    TerminalRenderer terminal(80, 25);
    sent.clear();
    TerminalOutputInit(&out, Sink, 80, 25, c.sjis_terminal);
    TerminalOutputPlace(&out, c.column, c.row);
    KeyDecoder keys;
    KeyDecoderReset(&keys);
    LineEditor editor;
    LineEditorStart(&editor);
    int result = kLineGoesOn;
    for (size_t i = 0; i < c.keys.size() && result == kLineGoesOn; ++i) {
      KeyDecoderFeed(&keys, reinterpret_cast<const unsigned char*>(&c.keys[i]), 1);
      if (i + 1 == c.keys.size()) KeyDecoderSettle(&keys);
      int key;
      while (result == kLineGoesOn && KeyDecoderPopKey(&keys, &key))
        result = LineEditorKey(&editor, &out, key);
    }
    TerminalOutputFlush(&out);
    terminal.Feed(sent);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(std::string(editor.line, static_cast<size_t>(editor.length)), c.line) << c.what;
    if (c.sjis_terminal) {  // the bytes go out as they are, after the placement
      EXPECT_EQ(sent.substr(sent.find('H') + 1), c.row_text + "\n") << c.what;
      continue;
    }
    std::string shown = terminal.Row(c.row);
    if (c.column > 0)
      shown = shown.size() > static_cast<size_t>(c.column)
                  ? shown.substr(static_cast<size_t>(c.column))
                  : "";
    EXPECT_EQ(shown, c.row_text) << c.what;
    EXPECT_EQ(terminal.Row(c.row + 1), c.next_row) << c.what;
  }
}

}  // namespace
