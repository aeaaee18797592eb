// The terminal encoder on its own, fed into a string, and the width table
// against the C library's locale.
#include "platform/encoder.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <wchar.h>

#include <clocale>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "platform/widths.h"
#include "terminal_renderer.h"

namespace {

// The terminal encoder, fed into a string.
std::string sunk;
void Sink(const char* bytes, int count) { sunk.append(bytes, static_cast<size_t>(count)); }
// Sends what the encoder holds and forgets all that was sent.
void Forget(TerminalOutput* t) {
  TerminalOutputFlush(t);
  sunk.clear();
}
// What the encoder has sent once it is flushed.
const std::string& Sent(TerminalOutput* t) {
  TerminalOutputFlush(t);
  return sunk;
}

TEST(TerminalOutput, ConvertsToUtf8AndShowsControlBytesAsPlaceholders) {
  setlocale(LC_CTYPE, "C.UTF-8");
  TerminalOutput t;
  TerminalOutputInit(&t, Sink, 80, 25, 0);
  Forget(&t);
  TerminalOutputText(&t, "敵 \x1b[2Jポーン\x07\n", 15);
  EXPECT_EQ(Sent(&t), "\xE6\x95\xB5 ?[2J\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\xB3?\n");
  EXPECT_EQ(t.cursor.column, 0);
  // A lone lead byte and bytes outside the code page show as one cell each.
  Forget(&t);
  TerminalOutputText(&t, "\x82 \xFF\x80", 4);
  EXPECT_EQ(Sent(&t), "? ??");
  EXPECT_EQ(t.cursor.column, 4);
  // A pair that is no character of the code page: one full-width placeholder.
  Forget(&t);
  TerminalOutputText(&t, "\x82\x59", 2);
  EXPECT_EQ(Sent(&t), "\xEF\xBC\x9F");
  EXPECT_EQ(t.cursor.column, 6);
}

TEST(TerminalOutput, AmbiguousWidthCharactersAreForcedToTwoCells) {
  setlocale(LC_CTYPE, "C.UTF-8");
  TerminalOutput t;
  TerminalOutputInit(&t, Sink, 80, 25, 0);
  TerminalOutputPlace(&t, 10, 3);
  Forget(&t);
  TerminalOutputText(&t, "■", 2);
  // Blanks over both cells, back to the first, the square, then two columns on.
  EXPECT_EQ(Sent(&t), "  \x1b[11G\xE2\x96\xA0\x1b[13G");
  EXPECT_EQ(t.cursor.column, 12);
  // Filling the last column moves to the next row at once.
  TerminalOutputPlace(&t, 78, 3);
  Forget(&t);
  TerminalOutputText(&t, "ab", 2);
  EXPECT_EQ(Sent(&t), "ab\r\n");
  EXPECT_EQ(t.cursor.column, 0);
  // Shift_JIS terminals get the bytes as they are.
  TerminalOutputInit(&t, Sink, 80, 25, 1);
  Forget(&t);
  TerminalOutputText(&t, "■あ", 4);
  EXPECT_EQ(Sent(&t), "■あ");
}

// A fresh encoder on an 80 x 25 UTF-8 terminal, the sink emptied.
void FreshEncoder(TerminalOutput* t) {
  setlocale(LC_CTYPE, "C.UTF-8");
  TerminalOutputInit(t, Sink, 80, 25, 0);
  Forget(t);
}

TEST(TerminalOutput, AWideCharacterAtTheLastColumnLeavesABlankAndGoesToTheNextRow) {
  TerminalOutput t;
  FreshEncoder(&t);
  TerminalOutputPlace(&t, 79, 4);
  Forget(&t);
  TerminalOutputText(&t, "あx", 3);
  EXPECT_EQ(Sent(&t), " \r\n\xE3\x81\x82x");
  EXPECT_EQ(t.cursor.column, 3);
  EXPECT_EQ(t.cursor.row, 5);
  // At column 78 it fits, and filling the last column wraps at once.
  TerminalOutputPlace(&t, 78, 6);
  Forget(&t);
  TerminalOutputText(&t, "あ", 2);
  EXPECT_EQ(Sent(&t), "\xE3\x81\x82\r\n");
  EXPECT_EQ(t.cursor.row, 7);
  // A wrap or a line break on the last row scrolls: the cursor stays on it.
  TerminalOutputPlace(&t, 0, 24);
  TerminalOutputText(&t, "\n\n", 2);
  EXPECT_EQ(t.cursor.row, 24);
}

TEST(TerminalOutput, ALoneLeadByteJoinsItsTrailOnlyWhereItWaits) {
  struct Case {
    int column, row;     // where the trail is written after the lead at (10, 2)
    bool place_between;  // a placement elsewhere comes between
    const char* sent;    // what the trail's write sends
  } cases[] = {
      // Back over the placeholder, then the whole character.
      {11, 2, false, "\x1b[11G\xE3\x81\x82"},
      // Anywhere else the trail is a byte of its own: a placeholder.
      {12, 2, false, "?"},
      {11, 3, false, "?"},
      // A placement elsewhere cancels the wait, even when the next one comes back.
      {11, 2, true, "?"},
  };
  for (const Case& c : cases) {
    TerminalOutput t;
    FreshEncoder(&t);
    TerminalOutputPlace(&t, 10, 2);
    TerminalOutputText(&t, "\x82", 1);
    if (c.place_between) TerminalOutputPlace(&t, 30, 2);
    TerminalOutputPlace(&t, c.column, c.row);
    Forget(&t);
    TerminalOutputText(&t, "\xA0", 1);
    EXPECT_EQ(Sent(&t), c.sent) << c.column << "," << c.row << " " << c.place_between;
  }
  // A clearing of the screen cancels it too.
  TerminalOutput t;
  FreshEncoder(&t);
  TerminalOutputPlace(&t, 0, 0);
  TerminalOutputText(&t, "\x82", 1);
  TerminalOutputClear(&t);
  TerminalOutputPlace(&t, 1, 0);
  Forget(&t);
  TerminalOutputText(&t, "\xA0", 1);
  EXPECT_EQ(Sent(&t), "?");
}

TEST(TerminalOutput, APlacementSendsTheCheapestMoveThatGetsThere) {
  struct Case {
    const char* what;
    bool lost;        // the back end said the cursor is lost (a stop, a resize) before
    int column, row;  // the placement, the cursor standing at column 10 of row 4
    std::string sent;
  } cases[] = {
      {"where the cursor stands", false, 10, 4, ""},
      {"on the cursor's row", false, 30, 4, "\x1b[31G"},
      {"on another row", false, 10, 5, "\x1b[6;11H"},
      {"where the cursor stands, but it was lost", true, 10, 4, "\x1b[5;11H"},
  };
  for (const Case& c : cases) {
    TerminalOutput t;
    FreshEncoder(&t);
    TerminalOutputPlace(&t, 8, 4);
    TerminalOutputText(&t, "ab", 2);
    if (c.lost) TerminalOutputLoseCursor(&t);
    Forget(&t);
    TerminalOutputPlace(&t, c.column, c.row);
    EXPECT_EQ(Sent(&t), c.sent) << c.what;
  }
}

TEST(TerminalOutput, ErasingBlanksCellsInPlace) {
  TerminalOutput t;
  FreshEncoder(&t);
  TerminalOutputPlace(&t, 44, 10);
  TerminalOutputText(&t, "abあ", 4);
  Forget(&t);
  TerminalOutputErase(&t, 46, 10, 2);
  EXPECT_EQ(Sent(&t), "\x1b[47G\x1b[2X");  // on the cursor's row: a column move
  EXPECT_EQ(t.cursor.column, 46);
  EXPECT_EQ(t.cursor.row, 10);
}

TEST(TerminalOutput, TheWayOutGoesBelowEverythingDrawn) {
  struct Case {
    const char* what;
    void (*draw)(TerminalOutput*);
    std::string end;  // what leaves the cursor at the start of the row below
  } cases[] = {
      {"nothing drawn, the cursor home", [](TerminalOutput*) {}, ""},
      {"nothing drawn, the cursor on a row",
       [](TerminalOutput* t) { TerminalOutputPlace(t, 5, 3); }, "\r\n"},
      {"a map, the cursor inside it",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 0, 18);
         TerminalOutputText(t, "#", 1);
         TerminalOutputPlace(t, 4, 2);
       },
       "\x1b[19;1H\n"},
      {"a map, the cursor at the start of its last row",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 0, 18);
         TerminalOutputText(t, "#", 1);
         TerminalOutputPlace(t, 0, 18);
       },
       "\x1b[19;1H\n"},
      {"messages that ended with a line break",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 44, 10);
         TerminalOutputText(t, "ENTER\n", 6);
       },
       ""},
      {"a line on the last row, scrolled up by its break",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 0, 24);
         TerminalOutputText(t, "x\ny", 3);
       },
       "\x1b[25;1H\n"},
      {"the screen cleared after a drawing",
       [](TerminalOutput* t) {
         TerminalOutputText(t, "x", 1);
         TerminalOutputClear(t);
       },
       ""},
  };
  for (const Case& c : cases) {
    TerminalOutput t;
    FreshEncoder(&t);
    c.draw(&t);
    char end[32];
    int n = TerminalOutputEndBytes(&t, end);
    EXPECT_EQ(std::string(end, static_cast<size_t>(n)), c.end) << c.what;
  }
}

// A fresh encoder keeping the picture of an 80 x 25 terminal, its screen
// cleared and the cursor hidden, the sink emptied.
TerminalPicture kept_picture;
void FreshKeptEncoder(TerminalOutput* t, int ambiguous) {
  FreshEncoder(t);
  TerminalOutputKeep(t, &kept_picture);
  t->ambiguous = ambiguous;
  TerminalOutputShowCursor(t, 0);
  TerminalOutputClear(t);
  Forget(t);
}

TEST(KeptTerminal, OnlyWhatChangedGoesOutWithTheCheapestMoves) {
  struct Case {
    const char* what;
    void (*before)(TerminalOutput*);  // drawn and sent first
    void (*frame)(TerminalOutput*);   // then this frame
    std::string sent;                 // what the frame sends
  } cases[] = {
      {"the same frame again",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 3);
         TerminalOutputText(t, "abc", 3);
       },
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 3);
         TerminalOutputText(t, "abc", 3);
       },
       ""},
      {"placements with no text after them", [](TerminalOutput*) {},
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 3);
         TerminalOutputPlace(t, 40, 9);
       },
       ""},
      {"one cell changed in a row",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 3);
         TerminalOutputText(t, "abc", 3);
       },
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 11, 3);
         TerminalOutputText(t, "X", 1);
       },
       "\b\bX"},
      {"a short gap sent again rather than a move",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 3);
         TerminalOutputText(t, "abcde", 5);
       },
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 3);
         TerminalOutputText(t, "Ab", 2);
         TerminalOutputPlace(t, 13, 3);
         TerminalOutputText(t, "D", 1);
       },
       "\x1b[5DAbcD"},
      {"the rest of a row blanked",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 3);
         TerminalOutputText(t, "abcdefgh", 8);
       },
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 12, 3);
         TerminalOutputText(t, "      ", 6);
       },
       "\x1b[6D\x1b[K"},
      {"a row slid two columns left",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 20, 5);
         TerminalOutputText(t, "\x81\x51\x81\x51\x81\x51\x81\x51", 8);  // ＿＿＿＿
       },
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 18, 5);
         TerminalOutputText(t, "\x81\x51\x81\x51\x81\x51\x81\x51  ", 10);
       },
       "\r\x1b[2P"},
      {"wide characters blanked with blanks, not an erase",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 3);
         TerminalOutputText(t, "あいうえ", 8);
         TerminalOutputPlace(t, 30, 3);
         TerminalOutputText(t, "z", 1);
       },
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 3);
         TerminalOutputText(t, "        ", 8);
       },
       "\x1b[11G        "},
      {"narrow ones erased",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 3);
         TerminalOutputText(t, "abcdefgh", 8);
         TerminalOutputPlace(t, 30, 3);
         TerminalOutputText(t, "z", 1);
       },
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 3);
         TerminalOutputText(t, "        ", 8);
       },
       "\r\x1b[18X"},
      {"an ambiguous character over a wide one: its cells blanked first with blanks",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 2);
         TerminalOutputText(t, "あい", 4);
       },
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 10, 2);
         TerminalOutputText(t, "●い", 4);
       },
       "\x1b[4D  \b\b\xE2\x97\x8F"},
      {"a line break on the last row scrolls",
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 0, 24);
         TerminalOutputText(t, "x", 1);
       },
       [](TerminalOutput* t) {
         TerminalOutputPlace(t, 1, 24);
         TerminalOutputText(t, "\ny", 2);
       },
       "\r\ny"},
  };
  for (const Case& c : cases) {
    TerminalOutput t;
    FreshKeptEncoder(&t, kAmbiguousUnknown);
    c.before(&t);
    Forget(&t);
    c.frame(&t);
    EXPECT_EQ(Sent(&t), c.sent) << c.what;
  }
}

TEST(KeptTerminal, ALineFeedAloneStartsTheNextRowWhereTheTerminalReturnsAtOne) {
  struct Case {
    int line_feed_returns;
    std::string moved, scrolled;  // to the next row's start; a line break on the last row
  } cases[] = {{0, "\r\nb", "\r\ny"}, {1, "\nb", "\ny"}};
  for (const Case& c : cases) {
    TerminalOutput t;
    FreshKeptEncoder(&t, kAmbiguousUnknown);
    t.line_feed_returns = c.line_feed_returns;
    TerminalOutputPlace(&t, 5, 3);
    TerminalOutputText(&t, "a", 1);
    Forget(&t);
    TerminalOutputPlace(&t, 0, 4);
    TerminalOutputText(&t, "b", 1);
    EXPECT_EQ(Sent(&t), c.moved) << c.line_feed_returns;
    TerminalOutputPlace(&t, 0, 24);
    TerminalOutputText(&t, "x", 1);
    Forget(&t);
    TerminalOutputText(&t, "\ny", 2);
    EXPECT_EQ(Sent(&t), c.scrolled) << c.line_feed_returns;
  }
  // Flowing, a wrap at the last column likewise.
  for (const Case& c : cases) {
    TerminalOutput t;
    FreshEncoder(&t);
    t.line_feed_returns = c.line_feed_returns;
    TerminalOutputPlace(&t, 79, 2);
    Forget(&t);
    TerminalOutputText(&t, "zy", 2);
    EXPECT_EQ(Sent(&t), "z" + c.scrolled) << c.line_feed_returns;
  }
}

TEST(KeptTerminal, AnAmbiguousWidthCharacterTakesTwoCellsAsTheTerminalShowsIt) {
  struct Case {
    int ambiguous;
    std::string sent;  // for ● at column 10 of row 2 over "ab", then x at column 12: where
                       // the terminal may show it one cell wide, the b that would stand
                       // in its second cell goes (the cheapest way here: one cell deleted)
  } cases[] = {
      {kAmbiguousWide, "\b\b\xE2\x97\x8Fx"},
      {kAmbiguousNarrow, "\b\b\xE2\x97\x8F x"},
      {kAmbiguousUnknown, "\b\b\x1b[P\xE2\x97\x8F\x1b[13Gx"},
  };
  for (const Case& c : cases) {
    TerminalOutput t;
    FreshKeptEncoder(&t, c.ambiguous);
    TerminalOutputPlace(&t, 10, 2);
    TerminalOutputText(&t, "ab", 2);
    Forget(&t);
    TerminalOutputPlace(&t, 10, 2);
    TerminalOutputText(&t, "\x81\x9Cx", 3);
    EXPECT_EQ(Sent(&t), c.sent) << c.ambiguous;
  }
}

TEST(KeptTerminal, AShownCursorEndsTheFrameWhereTheGamesCursorStands) {
  TerminalOutput t;
  FreshKeptEncoder(&t, kAmbiguousUnknown);
  TerminalOutputPlace(&t, 44, 10);
  TerminalOutputText(&t, "ok", 2);
  TerminalOutputPlace(&t, 3, 12);
  TerminalOutputShowCursor(&t, 1);
  EXPECT_EQ(Sent(&t), "\x1b[11;45Hok\x1b[13;4H\x1b[?25h");
  // Hidden again before the next frame's drawing.
  Forget(&t);
  TerminalOutputShowCursor(&t, 0);
  TerminalOutputText(&t, "z", 1);
  EXPECT_EQ(Sent(&t), "\x1b[?25lz");
}

TEST(KeptTerminal, AResizedPictureKeepsTheCellsThatFitAndShowsThemWhole) {
  // Row r of an 80 x 25 picture: its number, letters, and あ in columns 39
  // and 40 (cut in two at a width of 40).
  auto row_text = [](int r) {
    std::string text = std::to_string(100 + r);
    for (int c = 3; c < 39; ++c) text += static_cast<char>('a' + (r + c) % 26);
    text += "あ";
    for (int c = 41; c < 70; ++c) text += static_cast<char>('A' + (r + c) % 26);
    return text;
  };
  struct Case {
    int width, rows;
  } cases[] = {{40, 25}, {41, 30}, {120, 25}, {120, 10}, {30, 40}, {80, 12}};
  for (const Case& c : cases) {
    TerminalOutput t;
    FreshKeptEncoder(&t, kAmbiguousWide);
    for (int r = 0; r < 25; ++r) {
      const std::string text = row_text(r);
      TerminalOutputPlace(&t, 0, r);
      TerminalOutputText(&t, text.data(), static_cast<int>(text.size()));
    }
    TerminalOutputPlace(&t, 0, 0);  // the picture stays where it is
    Forget(&t);
    TerminalOutputResize(&t, c.width, c.rows);
    TerminalRenderer terminal(c.width, c.rows);
    terminal.Feed(Sent(&t));
    for (int r = 0; r < c.rows; ++r) {
      std::string want;
      if (r < 25) {
        const std::string text = row_text(r);
        for (int column = 0, k = 0; column < c.width && k < static_cast<int>(text.size());) {
          const bool wide = text[static_cast<size_t>(k)] & 0x80;
          if (wide && column + 1 >= c.width) break;
          want += text.substr(static_cast<size_t>(k), wide ? 2 : 1);
          k += wide ? 2 : 1;
          column += wide ? 2 : 1;
        }
      }
      EXPECT_EQ(terminal.Row(r), want) << c.width << " x " << c.rows << ", row " << r;
    }
  }
}

TEST(KeptTerminal, AScreenFullOfWideCharactersLargerThanTheBufferShowsWhole) {
  // Each row its number, then あ up to the last column, on terminals of 300
  // columns: 67 kB and more a frame, against a buffer of 64 KiB.
  for (int rows : {100, 150, 400}) {
    TerminalOutput t;
    FreshKeptEncoder(&t, kAmbiguousWide);
    TerminalOutputResize(&t, 300, rows);
    std::vector<std::string> want(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      std::string& text = want[static_cast<size_t>(r)];
      text = std::to_string(1000 + r);
      while (text.size() + 2 < 300) text += "あ";  // the last column left: no wrap
      TerminalOutputPlace(&t, 0, r);
      TerminalOutputText(&t, text.data(), static_cast<int>(text.size()));
    }
    TerminalRenderer terminal(300, rows);
    terminal.Feed(Sent(&t));
    int wrong = 0;
    for (int r = 0; r < rows; ++r) wrong += terminal.Row(r) != want[static_cast<size_t>(r)];
    EXPECT_EQ(wrong, 0) << "300 x " << rows << ", " << sunk.size() << " bytes";
  }
}

TEST(Widths, TheTableAgreesWithTheCUtf8LocaleOnEveryDoubleByteCharacter) {
  ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  iconv_t cd = iconv_open("UTF-8", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int checked = 0, wide = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsSjisLead(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsSjisTrail(static_cast<unsigned char>(trail))) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char out[8];
      char* src = in;
      char* dst = out;
      size_t src_left = 2, dst_left = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      bool converted = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1);
      int expected = 0;
      if (converted) {
        wchar_t w;
        mbstate_t state{};
        ASSERT_EQ(mbrtowc(&w, out, static_cast<size_t>(dst - out), &state),
                  static_cast<size_t>(dst - out));
        expected = wcwidth(w) == 2;
        ++checked;
      }
      wide += expected;
      EXPECT_EQ(SjisPairIsWide(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)),
                expected)
          << std::hex << lead << " " << trail;
    }
  }
  iconv_close(cd);
  EXPECT_GT(checked, 9000);
  EXPECT_GT(wide, 7000);
  // The game's own: the box and the kana are wide; the circle, the square
  // and the diamond are not.
  EXPECT_EQ(SjisPairIsWide(0x81, 0x51), 1);  // ＿
  EXPECT_EQ(SjisPairIsWide(0x82, 0xA0), 1);  // あ
  EXPECT_EQ(SjisPairIsWide(0x81, 0x9C), 0);  // ●
  EXPECT_EQ(SjisPairIsWide(0x81, 0xA1), 0);  // ■
}

TEST(Widths, TheOutputForACharacterIsTheSameInEveryLocale) {
  std::string seen[3];
  const char* locales[3] = {"C", "C.UTF-8", "POSIX"};
  for (int k = 0; k < 3; ++k) {
    setlocale(LC_CTYPE, locales[k]);
    TerminalOutput t;
    TerminalOutputInit(&t, Sink, 80, 25, 0);
    Forget(&t);
    TerminalOutputText(&t, "ポーン●■兵", 12);
    seen[k] = Sent(&t);
  }
  setlocale(LC_CTYPE, "C.UTF-8");
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[2], seen[1]);
  EXPECT_EQ(
      seen[1],
      "\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\xB3  \x1b[7G\xE2\x97\x8F\x1b[9G  \x1b[9G\xE2\x96\xA0\x1b["
      "11G\xE5\x85\xB5");
}

}  // namespace
