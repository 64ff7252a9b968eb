/*
 * Runs one table of characters through encoders for Latin-1, for ASCII and for ASCII without
 * line-drawing codes, and compares the bytes each returns; for UTF-8 it expects no encoder at all.
 */
#include "toolkit/backends/terminal/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/terminal/single_byte_tables.h"

namespace varnello {
namespace {

// The seventh string holds pairs, a line's letter and then the byte to send; here both are the
// same, so U+2500 goes out as q between \x0e and \x0f.
const TerminalAttributeCodes Vt100{"", "", "", "", "\x0e", "\x0f", "jjkkllmmqqxx", "\x1b(B\x1b)0"};

struct TextCase {
  const char* name;
  char32_t ch;
  std::string latin1;
  std::string ascii;
  std::string asciiWithoutLines;
};

TEST(TerminalText, AUtf8TerminalShowsEveryCharacterAsItIs) {
  EXPECT_FALSE(terminalTextEncoder(TerminalCharset::utf8(), Vt100));
}

TEST(TerminalText, ASingleByteTerminalGetsItsBytesItsLinesOrAQuestionMark) {
  // A hex escape takes in every hex digit after it: "\x0eq" ends at q, but a letter from a to f
  // would need a split literal.
  const TextCase cases[] = {
      {"a letter", U'A', "A", "A", "A"},
      {"a letter of Latin-1", U'\u00e9', "\xe9", "?", "?"},
      {"a pound sign", U'\u00a3', "\xa3", "?", "?"},
      {"a line", U'\u2500', "\x0eq\x0f", "\x0eq\x0f", "-"},
      {"a side", U'\u2502', "\x0ex\x0f", "\x0ex\x0f", "|"},
      {"a corner", U'\u250c', "\x0el\x0f", "\x0el\x0f", "+"},
      {"a character of no set", U'\u263a', "?", "?", "?"},
      {"a block", U'\u2588', "#", "#", "#"},
  };
  const TerminalTextEncoder latin1Text = terminalTextEncoder(TerminalCharset::singleByte(latin1()), Vt100);
  const TerminalTextEncoder asciiText = terminalTextEncoder(TerminalCharset::singleByte(ascii()), Vt100);
  // With empty codes there is no line set to switch to, so a corner becomes "+".
  const TerminalTextEncoder bare = terminalTextEncoder(TerminalCharset::singleByte(ascii()), {});
  ASSERT_TRUE(latin1Text && asciiText && bare);
  for (const TextCase& c : cases) {
    EXPECT_EQ(latin1Text(c.ch), c.latin1) << c.name;
    EXPECT_EQ(asciiText(c.ch), c.ascii) << c.name;
    EXPECT_EQ(bare(c.ch), c.asciiWithoutLines) << c.name;
  }
}

}  // namespace
}  // namespace varnello
