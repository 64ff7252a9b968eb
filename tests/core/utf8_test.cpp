/*
 * Checks UTF-8 decoding in three ways: a table of byte strings with the characters they must give,
 * characters written and then read back, and single bytes fed to the decoder. The table goes
 * through a helper that decodes a whole string. The last test looks at the results between bytes,
 * which a whole string does not show.
 */
#include "toolkit/core/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnello {
namespace {

// decodeUtf8 moves i past what it has read; the loop ends only because a malformed byte moves it
// on too.
std::u32string decodeAll(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) out += decodeUtf8(text, i);
  return out;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u32string chars;
};

TEST(Utf8Test, DecodesWholeCharactersAndReplacesWhatIsMalformed) {
  const DecodeCase cases[] = {
      {"ASCII", "Ab1", U"Ab1"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x95\x94\xF0\x9F\x98\x80", U"é╔😀"},
      {"a stray continuation byte", "a\x80z", U"a\uFFFDz"},
      {"a byte that starts nothing", "\xFF", U"\uFFFD"},
      {"broken off by a plain byte, which is kept", "\xC3z", U"\uFFFDz"},
      {"cut off by the end", "z\xE2\x95", U"z\uFFFD"},
      {"overlong", "\xC0\xAF", U"\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(decodeAll(c.bytes), c.chars) << c.name;
  }
}

TEST(Utf8Test, WhatIsWrittenReadsBack) {
  for (char32_t ch : {U'\0', U'A', U'\u00E9', U'\u2554', U'\uFFFD', U'\U0001F600', U'\U0010FFFF'}) {
    std::string bytes;
    appendUtf8(bytes, ch);
    std::size_t i = 0;
    EXPECT_EQ(decodeUtf8(bytes, i), ch) << static_cast<unsigned long>(ch);
    EXPECT_EQ(i, bytes.size());
  }
}

TEST(Utf8Test, TheDecoderTellsABrokenCharacterFromAnInvalidByte) {
  Utf8Decoder d;
  EXPECT_EQ(d.feed(0xE2), Utf8Decoder::Result::Pending);
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.feed('x'), Utf8Decoder::Result::Broken);
  EXPECT_FALSE(d.pending());
  // Broken did not use up the x: fed again, it comes out as a character of its own.
  EXPECT_EQ(d.feed('x'), Utf8Decoder::Result::Char);
  EXPECT_EQ(d.ch(), U'x');
  EXPECT_EQ(d.feed(0x95), Utf8Decoder::Result::Invalid);
}

}  // namespace
}  // namespace varnello
