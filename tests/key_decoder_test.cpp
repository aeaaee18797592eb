#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds each piece in turn, settling where a piece is marked as the last
// bytes for a while, and returns every code decoded.
std::vector<int> Decode(const std::vector<std::string>& pieces, bool settle_at_end) {
  KeyDecoder d;
  KeyDecoderReset(&d);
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
      {{"\x1b[1;5A"}, {}},     // a modified arrow: dropped whole
      {{"\x1b[2~z"}, {'z'}},   // another key's sequence: dropped
      {{"\x1bOP"}, {}},        // F1
      {{"\x1b[\n"}, {'\n'}},   // broken: the sequence goes, the byte stays
      {{"\x1bq"}, {27, 'q'}},  // Escape, then a key
      {{std::string("\x1b[") + std::string(40, '1') + "Az"},
       {'z'}},  // too long: dropped to its end
      {{std::string("\0\xff", 2)}, {0, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.pieces, false), c.codes) << c.pieces[0];
}

TEST(KeyDecoder, ALoneEscapeWaitsUntilNothingFollows) {
  EXPECT_EQ(Decode({"\x1b"}, false), std::vector<int>{});
  EXPECT_EQ(Decode({"\x1b"}, true), std::vector<int>{27});
  EXPECT_EQ(Decode({"\x1b["}, true), (std::vector<int>{27, '['}));
  EXPECT_EQ(Decode({"\x1bO"}, true), (std::vector<int>{27, 'O'}));
  EXPECT_EQ(Decode({"a\x1b[1;"}, true), (std::vector<int>{'a', 27, '[', '1', ';'}));
}

TEST(KeyDecoder, AFullQueueDropsTheRest) {
  std::string many(kKeyQueueMax + 10, 'k');
  EXPECT_EQ(Decode({many}, false).size(), static_cast<size_t>(kKeyQueueMax));
}

}  // namespace
