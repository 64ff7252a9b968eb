#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "toolkit/backends/terminal/input_decoder.h"

namespace varnello {

// How one byte of label text (code page 850) is put on the terminal: as a
// character, or as a letter of the terminal's line-drawing set (curses'
// alternate character set: 'q' a horizontal line, 'l' a top left corner...).
struct Glyph {
  char32_t ch = U'?';
  char acs = 0;  // the line-drawing letter; 0 to show `ch`
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

// The character set the terminal shows and sends, as the locale says: UTF-8,
// or one byte a character (ISO-8859-x; ASCII in the C and POSIX locales).
// Label text stays code page 850 whatever it is; only its look changes.
class TerminalCharset {
 public:
  static TerminalCharset utf8() { return TerminalCharset(std::nullopt); }
  static TerminalCharset singleByte(const SingleByteCharset& table) {
    return TerminalCharset(table);
  }
  // The character set of LC_CTYPE as the program has set it.
  static TerminalCharset fromLocale();

  bool isUtf8() const { return !table_.has_value(); }
  // Byte -> character, for reading input; none for UTF-8.
  const std::optional<SingleByteCharset>& table() const { return table_; }

  // A UTF-8 terminal shows every character. Elsewhere lines, corners and
  // blocks come from the line-drawing set, a character the set has is shown
  // as itself, a few more (arrows, degree, plus-minus) have a line-drawing
  // form, and the rest are shown as "?".
  Glyph glyphOf(std::uint8_t cp850) const { return glyphs_[cp850]; }

 private:
  explicit TerminalCharset(std::optional<SingleByteCharset> table);
  bool canShow(char32_t ch) const;

  std::optional<SingleByteCharset> table_;
  std::array<Glyph, 256> glyphs_{};
};

}  // namespace varnello
