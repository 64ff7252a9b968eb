#include "toolkit/backends/terminal/terminal_charset.h"

#include <langinfo.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <span>
#include <utility>

#include "toolkit/core/cp850.h"

namespace varnello {

namespace {

struct AcsLetter {
  char32_t ch;
  char acs;
};

// Lines, corners, crossings and blocks: always from the line-drawing set,
// which has no double lines, so those are drawn single.
constexpr AcsLetter kLines[] = {
    {U'─', 'q'}, {U'═', 'q'}, {U'│', 'x'}, {U'║', 'x'}, {U'┌', 'l'}, {U'╔', 'l'}, {U'╓', 'l'},
    {U'╒', 'l'}, {U'┐', 'k'}, {U'╗', 'k'}, {U'╖', 'k'}, {U'╕', 'k'}, {U'└', 'm'}, {U'╚', 'm'},
    {U'╙', 'm'}, {U'╘', 'm'}, {U'┘', 'j'}, {U'╝', 'j'}, {U'╜', 'j'}, {U'╛', 'j'}, {U'├', 't'},
    {U'╠', 't'}, {U'╟', 't'}, {U'╞', 't'}, {U'┤', 'u'}, {U'╣', 'u'}, {U'╢', 'u'}, {U'╡', 'u'},
    {U'┬', 'w'}, {U'╦', 'w'}, {U'╤', 'w'}, {U'╥', 'w'}, {U'┴', 'v'}, {U'╩', 'v'}, {U'╧', 'v'},
    {U'╨', 'v'}, {U'┼', 'n'}, {U'╬', 'n'}, {U'╫', 'n'}, {U'╪', 'n'}, {U'░', 'a'}, {U'▒', 'a'},
    {U'▓', 'a'}, {U'█', '0'}, {U'▀', '0'}, {U'▄', '0'}, {U'▌', '0'}, {U'▐', '0'},
};

// Characters the line-drawing set also has, used where the character set
// itself lacks them.
constexpr AcsLetter kOthers[] = {
    {U'▲', '-'}, {U'↑', '-'}, {U'▼', '.'}, {U'↓', '.'}, {U'►', '+'}, {U'→', '+'},
    {U'◄', ','}, {U'←', ','}, {U'•', '~'}, {U'·', '~'}, {U'°', 'f'}, {U'±', 'g'},
    {U'≤', 'y'}, {U'≥', 'z'}, {U'π', '{'}, {U'£', '}'}, {U'■', '0'}, {U'◘', '0'},
};

char acsOf(std::span<const AcsLetter> letters, char32_t ch) {
  for (const AcsLetter& l : letters) {
    if (l.ch == ch) return l.acs;
  }
  return 0;
}

}  // namespace

TerminalCharset::TerminalCharset(std::optional<SingleByteCharset> table)
    : table_(std::move(table)) {
  for (int b = 0; b < 256; ++b) {
    char32_t ch = cp850ToUnicode(static_cast<std::uint8_t>(b));
    Glyph& glyph = glyphs_[static_cast<std::size_t>(b)];
    if (isUtf8()) {
      glyph.ch = ch;
    } else if (char acs = acsOf(kLines, ch)) {
      glyph.acs = acs;
    } else if (canShow(ch)) {
      glyph.ch = ch;
    } else if (char other = acsOf(kOthers, ch)) {
      glyph.acs = other;
    }
  }
}

bool TerminalCharset::canShow(char32_t ch) const {
  if (isUtf8()) return true;
  if (ch == 0 || (ch < 0x20) || (ch >= 0x7F && ch < 0xA0)) return false;
  return std::find(table_->begin(), table_->end(), ch) != table_->end();
}

TerminalCharset TerminalCharset::fromLocale() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return utf8();
  // Each byte on its own; in a set of several bytes a character (EUC, GB
  // 18030) only the single-byte characters come through.
  SingleByteCharset table{};
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    std::mbstate_t state{};
    wchar_t wc = 0;
    if (std::mbrtowc(&wc, &byte, 1, &state) == 1) {
      table[static_cast<std::size_t>(b)] = static_cast<char32_t>(wc);
    }
  }
  return singleByte(table);
}

}  // namespace varnello
