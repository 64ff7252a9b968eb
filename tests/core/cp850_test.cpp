/*
 * Checks the conversion between code page 850 bytes and Unicode in both directions, first on
 * chosen pairs and then on all 256 bytes. Further tests cover characters that have no byte and the
 * writing of UTF-8.
 */
#include "toolkit/core/cp850.h"

#include <gtest/gtest.h>

#include <set>

#include "toolkit/core/utf8.h"

namespace varnello {
namespace {

struct Pair {
  std::uint8_t byte;
  char32_t ch;
};

TEST(Cp850, KnownCharacters) {
  // Bytes below 0x20 and 0x7F stand for their PC glyphs here, not for control characters, so 0x01
  // is a smiling face.
  const Pair pairs[] = {
      {0x41, U'A'},      {0x7E, U'~'},      {0x82, U'\u00E9'}, {0xA4, U'\u00F1'}, {0xE1, U'\u00DF'},
      {0xD5, U'\u0131'}, {0xC4, U'\u2500'}, {0xDA, U'\u250C'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'},
      {0xCF, U'\u00A4'}, {0x9B, U'\u00F8'}, {0x9D, U'\u00D8'}, {0x9E, U'\u00D7'}, {0x9F, U'\u0192'},
      {0x80, U'\u00C7'}, {0x9C, U'\u00A3'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xD9, U'\u2518'},
      {0xF0, U'\u00AD'}, {0xF2, U'\u2017'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}, {0x01, U'\u263A'},
      {0x07, U'\u2022'}, {0x1E, U'\u25B2'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'},
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(cp850ToUnicode(p.byte), p.ch) << "byte " << int{p.byte};
    EXPECT_EQ(unicodeToCp850(p.ch), p.byte) << "character U+" << std::hex << unsigned{p.ch};
  }
}

TEST(Cp850, EveryByteComesBackFromItsCharacter) {
  std::set<char32_t> seen;
  // The counter is an int because an eight-bit one would wrap to 0 and never reach 256.
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    char32_t ch = cp850ToUnicode(byte);
    seen.insert(ch);
    std::uint8_t expected = byte;
    if (byte == 0x00) expected = ' ';   // NUL is shown as a blank
    if (byte == 0x14) expected = 0xF4;  // the pilcrow glyph is also a character
    if (byte == 0x15) expected = 0xF5;  // so is the section sign
    EXPECT_EQ(unicodeToCp850(ch), expected) << "byte " << b;
  }
  // NUL and the space share a character, and the two glyphs above theirs.
  EXPECT_EQ(seen.size(), 256u - 3u);
}

TEST(Cp850, TypedControlCharactersAndForeignCharactersAreNoText) {
  // U+0001 has no byte although the glyph of byte 0x01 does, which keeps typed control codes out
  // of the text. U+009F is refused too, while byte 0x9F is a letter.
  const char32_t none[] = {0x00, 0x01,      0x07,      0x1B,      0x7F,          0x85,
                           0x9F, U'\u20AC', U'\u0152', U'\u4E2D', U'\U0001F600', U'\uFFFD'};
  for (char32_t ch : none) {
    EXPECT_EQ(unicodeToCp850(ch), std::nullopt) << "character U+" << std::hex << unsigned{ch};
  }
}

TEST(Cp850, BytesAsUtf8) {
  EXPECT_EQ(cp850ToUtf8("Caf\x82 \xC9\xCD\xBB"), "Café ╔═╗");
  // The length is given because a plain literal would end at its first NUL.
  EXPECT_EQ(cp850ToUtf8(std::string_view("\x00\x01", 2)), " ☺");
  EXPECT_EQ(cp850ToUtf8(""), "");
  std::string out;
  appendUtf8(out, U'\U0001F600');
  appendUtf8(out, 0xD800);  // a lone surrogate cannot be written
  // The last three bytes are U+FFFD, written in place of the surrogate.
  EXPECT_EQ(out, "\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

}  // namespace
}  // namespace varnello
