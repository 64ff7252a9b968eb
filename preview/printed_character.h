#pragma once

#include <cstdint>

#include "preview/print_mode.h"

namespace varnello {

// One character as the printer puts it on the paper. Positions are in 1/360
// inch: x from the leftmost printable column, y the top of the print line
// from the first line of the stream.
struct PrintedCharacter {
  int x = 0;
  std::int64_t y = 0;
  int width = 0;
  std::uint8_t byte = 0;  // the byte as received
  char32_t glyph = U' ';  // what it prints, through the character table
  PrintMode mode;

  int height() const { return characterHeight(mode); }
  // What the character's cell covers of the paper: up from the bottom of
  // the print head, twice as far in double height.
  std::int64_t top() const { return y + HeadHeight - height(); }
  std::int64_t bottom() const { return y + HeadHeight; }
  // A space leaves no mark unless it is underlined.
  bool inked() const { return (glyph != U' ' && glyph != U'\u00a0') || mode.underline; }
};

}  // namespace varnello
