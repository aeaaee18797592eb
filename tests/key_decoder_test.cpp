#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds each piece in turn, settling where a piece is marked as the last
// bytes for a while, and returns every code decoded.
std::vector<int> Decode(const std::vector<std::string>& pieces, bool settle_at_end,
                        bool sjis_pairs = false, bool end_key = false) {
  KeyDecoder d;
  KeyDecoderReset(&d);
  d.sjis_pairs = sjis_pairs ? 1 : 0;
  d.end_key = end_key ? 1 : 0;
  std::vector<int> codes;
  for (const std::string& piece : pieces) {
    KeyDecoderFeed(&d, reinterpret_cast<const unsigned char*>(piece.data()),
                   static_cast<int>(piece.size()));
    int code;
    while (KeyDecoderPop(&d, &code)) codes.push_back(code);
  }
  if (settle_at_end) KeyDecoderSettle(&d);
  int code;
  while (KeyDecoderPop(&d, &code)) codes.push_back(code);
  return codes;
}

TEST(KeyDecoder, ArrowsBecomePrefixAndDirection) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<int> codes;
  } cases[] = {
      {{"\x1b[A"}, {224, 72}},
      {{"\x1b[B\x1b[C"}, {224, 80, 224, 77}},  // two arrows in one read
      {{"\x1bOD"}, {224, 75}},
      {{"\x1b", "[", "A"}, {224, 72}},  // split across reads
      {{"\x1b[", "D"}, {224, 75}},
      {{"q\x1b[Ax"}, {'q', 224, 72, 'x'}},
      {{"HKMP"}, {72, 75, 77, 80}},
      {{"\x1b[1;5A"}, {}},           // a modified arrow: dropped whole
      {{"\x1b[2~z"}, {'z'}},         // another key's sequence: dropped
      {{"\x1bOP"}, {}},              // F1
      {{"\x1b[\n"}, {'\n'}},         // broken: the sequence goes, the byte stays
      {{"\x1bq"}, {}},               // Alt+q: nothing, and no quit
      {{"\x1b", "x", "z"}, {'z'}},   // Alt+x, its bytes apart
      {{"\x1b\x1b[A"}, {224, 72}},   // a stray Escape before an arrow
      {{"\x1bO\x1b[A"}, {224, 72}},  // a broken SS3: the byte that broke it is read anew
      {{"\x1bOq"}, {'q'}},
      {{"\x1b[M !#z"}, {'z'}},              // a mouse report, whole
      {{"\x1b[M", " ", "HK", "m"}, {'m'}},  // and in pieces
      {{"\x1b[12;40R"}, {}},                // a cursor position report
      {{std::string("\x1b[") + std::string(40, '1') + "Az"},
       {'z'}},  // too long: dropped to its end
      {{std::string("\0\xff", 2)}, {0, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.pieces, false), c.codes) << c.pieces[0];
}

TEST(KeyDecoder, OnlyALoneEscapeThatNothingFollowsIsAKey) {
  EXPECT_EQ(Decode({"\x1b"}, false), std::vector<int>{});
  EXPECT_EQ(Decode({"\x1b"}, true), std::vector<int>{27});
  EXPECT_EQ(Decode({"\x1b\x1b"}, true), std::vector<int>{27});
  // A sequence cut off when nothing more follows is dropped, not read as keys.
  EXPECT_EQ(Decode({"\x1b["}, true), std::vector<int>{});
  EXPECT_EQ(Decode({"\x1bO"}, true), std::vector<int>{});
  EXPECT_EQ(Decode({"a\x1b[1;"}, true), std::vector<int>{'a'});
}

TEST(KeyDecoder, ACursorPositionReportIsNoted) {
  KeyDecoder d;
  KeyDecoderReset(&d);
  const std::string report = "k\x1b[3;17R";
  KeyDecoderFeed(&d, reinterpret_cast<const unsigned char*>(report.data()),
                 static_cast<int>(report.size()));
  EXPECT_EQ(d.reports, 1);
  EXPECT_EQ(d.report_row, 3);
  EXPECT_EQ(d.report_column, 17);
  int key;
  ASSERT_EQ(KeyDecoderPopKey(&d, &key), 1);
  EXPECT_EQ(key, 'k');
  EXPECT_EQ(KeyDecoderPopKey(&d, &key), 0);
}

TEST(KeyDecoder, ABurstLongerThanTheQueueKeepsItsNewestKeysAndEveryQuitKey) {
  std::string burst = std::string(1000, 'k') + "q" + std::string(2000, 'j') + "\x1b[A" + "Q";
  std::vector<int> codes = Decode({burst}, false);
  ASSERT_EQ(codes.size(), static_cast<size_t>(kKeyQueueMax) + 1);  // the arrow is two codes
  EXPECT_EQ(codes.front(), 'q');
  EXPECT_EQ(codes[codes.size() - 3], 224);
  EXPECT_EQ(codes[codes.size() - 2], 72);
  EXPECT_EQ(codes.back(), 'Q');
}

TEST(KeyDecoder, WithShiftJisPairsADoubleByteCharacterIsNoKey) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<int> pairs_on;   // Shift_JIS terminal
    std::vector<int> pairs_off;  // any other: every byte its own code
  } cases[] = {
      {{"\x83\x50"}, {}, {0x83, kKeyDown}},  // ケ: its trail is P, down
      {{"\x83\x51"}, {}, {0x83, 'Q'}},       // ゲ: Q, a quit key
      {{"\x83\x71"}, {}, {0x83, 'q'}},       // ヒ: q
      {{"\x83\x50\x83\x50\x83\x50"}, {}, {0x83, 80, 0x83, 80, 0x83, 80}},  // ケケケ
      {{"\x83", "\x50"}, {}, {0x83, kKeyDown}},              // the pair split across reads
      {{"\xE0H"}, {}, {kKeyPrefix, kKeyUp}},                 // 0xE0 leads a pair, no prefix
      {{"a\x88\x9Fq"}, {'a', 'q'}, {'a', 0x88, 0x9F, 'q'}},  // 亜 between two keys
      {{"\x83\x1b[A"}, {224, 72}, {0x83, 224, 72}},          // a lead without its trail
      {{"\x1b\x83\x51"}, {}, {'Q'}},                         // Alt and ゲ
      {{"\x1b\x83", "\x51"}, {}, {'Q'}},                     // the same, split
      {{"\xB1P"}, {0xB1, kKeyDown}, {0xB1, kKeyDown}},       // a half-width kana is one byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pieces));
    EXPECT_EQ(Decode(c.pieces, true, true), c.pairs_on);
    EXPECT_EQ(Decode(c.pieces, true, false), c.pairs_off);
  }
}

TEST(KeyDecoder, WithTheEndKeyCtrlDEndsTheInputAsAnEscape) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<int> end_key_on;   // the keys of a terminal, polled
    std::vector<int> end_key_off;  // line input, or not a terminal
  } cases[] = {
      {{"a\x04"
        "b"},
       {'a', 27},
       {'a', 4, 'b'}},                                // nothing after the end
      {{"\x1b[A\x04"}, {224, 72, 27}, {224, 72, 4}},  // an arrow before it
      {{"\x04", "q"}, {27}, {4, 'q'}},                // a later read brings nothing
      {{"\x1b", "\x04"}, {27}, {}},                   // an Escape before it goes alone
      {{"\x1b[1;5", "\x04x"}, {27}, {4, 'x'}},        // a sequence cut off by it is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pieces));
    EXPECT_EQ(Decode(c.pieces, true, false, true), c.end_key_on);
    EXPECT_EQ(Decode(c.pieces, true, false, false), c.end_key_off);
  }
}

TEST(KeyDecoder, TheEndOfTheInputSettlesWhatWaitsAndStandsAsAnEscape) {
  KeyDecoder d;
  KeyDecoderReset(&d);
  const unsigned char before[] = {'a', 0x1b};
  KeyDecoderFeed(&d, before, 2);
  KeyDecoderEnd(&d);
  KeyDecoderEnd(&d);  // once is the end
  const unsigned char after[] = {'b'};
  KeyDecoderFeed(&d, after, 1);
  std::vector<int> codes;
  int code;
  while (KeyDecoderPop(&d, &code)) codes.push_back(code);
  EXPECT_EQ(codes, (std::vector<int>{'a', 27, 27}));  // the lone Escape, then the end
}

}  // namespace
