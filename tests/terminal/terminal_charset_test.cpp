/*
 * Checks which glyph a code page 850 byte gets on UTF-8, Latin-1 and ASCII terminals, and how the
 * charset is taken from the locale. A glyph is either a character the terminal can encode or a
 * line-drawing code with "?" as its character. The first test builds the charsets from fixed
 * tables, so it needs no installed locale; the second switches LC_CTYPE and has fromLocale() work
 * the table out.
 */
#include "toolkit/backends/terminal/terminal_charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tests/terminal/single_byte_tables.h"

namespace varnello {
namespace {

Glyph shown(char32_t ch) { return Glyph{ch, 0}; }
// A nonzero second member selects the terminal's line-drawing set, where q is a horizontal line, x
// a vertical one and l the upper left corner.
Glyph line(char acs) { return Glyph{U'?', acs}; }

struct Case {
  const char* what;
  std::uint8_t cp850;
  Glyph utf8;
  Glyph latin1;
  Glyph ascii;
};

// How label bytes are put on terminals of three character sets.
TEST(TerminalCharset, GlyphsByCharacterSet) {
  // The terminal's own character wins over line drawing: the pound sign is shown directly in
  // Latin-1 and becomes drawing code } in ASCII. What neither offers becomes "?". Double lines
  // share the codes of single ones.
  const Case cases[] = {
      {"a letter", 'A', shown(U'A'), shown(U'A'), shown(U'A')},
      {"u with diaeresis", 0x81, shown(U'ü'), shown(U'ü'), shown(U'?')},
      {"sharp s", 0xE1, shown(U'ß'), shown(U'ß'), shown(U'?')},
      {"a single line", 0xC4, shown(U'─'), line('q'), line('q')},
      {"a double line, drawn single", 0xCD, shown(U'═'), line('q'), line('q')},
      {"a double corner", 0xC9, shown(U'╔'), line('l'), line('l')},
      {"a vertical line", 0xB3, shown(U'│'), line('x'), line('x')},
      {"a crossing", 0xC5, shown(U'┼'), line('n'), line('n')},
      {"the scroll bar's track", 0xB0, shown(U'░'), line('a'), line('a')},
      {"the scroll bar's thumb", 0xDB, shown(U'█'), line('0'), line('0')},
      {"the arrow up", 0x1E, shown(U'▲'), line('-'), line('-')},
      {"the option's dot", 0x07, shown(U'•'), line('~'), line('~')},
      {"degree, in Latin-1 itself", 0xF8, shown(U'°'), shown(U'°'), line('f')},
      {"pound, in Latin-1 itself", 0x9C, shown(U'£'), shown(U'£'), line('}')},
      {"f with hook, in neither", 0x9F, shown(U'ƒ'), shown(U'?'), shown(U'?')},
      {"a smiling face, in neither", 0x01, shown(U'☺'), shown(U'?'), shown(U'?')},
      {"NUL, a blank", 0x00, shown(U' '), shown(U' '), shown(U' ')},
  };
  const TerminalCharset utf8 = TerminalCharset::utf8();
  const TerminalCharset l1 = TerminalCharset::singleByte(latin1());
  const TerminalCharset as = TerminalCharset::singleByte(ascii());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8.glyphOf(c.cp850), c.utf8);
    EXPECT_EQ(l1.glyphOf(c.cp850), c.latin1);
    EXPECT_EQ(as.glyphOf(c.cp850), c.ascii);
  }
}

// The locale decides; the program's own locale is put back afterwards.
TEST(TerminalCharset, FromTheLocale) {
  // Copied into a string because a later setlocale() may overwrite the text that the returned
  // pointer refers to.
  std::string before = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_TRUE(TerminalCharset::fromLocale().isUtf8());

  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  TerminalCharset c = TerminalCharset::fromLocale();
  EXPECT_FALSE(c.isUtf8());
  // The table is indexed by the terminal's byte and holds the code point.
  EXPECT_EQ((*c.table())['A'], U'A');
  EXPECT_EQ(c.glyphOf(0x81), shown(U'?'));

  // Made by tools/setup.sh.
  ASSERT_NE(std::setlocale(LC_CTYPE, "en_US.ISO-8859-1"), nullptr)
      << "the ISO-8859-1 locale is missing: run tools/setup.sh";
  TerminalCharset l1 = TerminalCharset::fromLocale();
  EXPECT_FALSE(l1.isUtf8());
  EXPECT_EQ((*l1.table())[0xFC], U'ü');
  // Two steps: byte 0x81 of code page 850 is ü, and the Latin-1 locale has ü at 0xFC, so it can be
  // shown. The C locale above has none and falls back to "?".
  EXPECT_EQ(l1.glyphOf(0x81), shown(U'ü'));
  std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
}  // namespace varnello
