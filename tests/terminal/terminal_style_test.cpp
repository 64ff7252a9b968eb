#include "toolkit/backends/terminal/terminal_style.h"

#include <gtest/gtest.h>

namespace varnello {
namespace {

TEST(TerminalStyle, PcColoursMapToTerminalColours) {
  // PC numbers 0..15 and the terminal's: black, red, green, yellow/brown,
  // blue, magenta, cyan, white; then the bright ones.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(terminalColor(static_cast<Color>(pc)), expected[pc]) << "PC colour " << pc;
  }
}

struct StyleCase {
  Cell cell;
  ColorDepth depth;
  TerminalStyle style;
};

TEST(TerminalStyle, CellsByColourDepth) {
  const StyleCase cases[] = {
      {{'a', Color::Yellow, Color::Blue, AttrNone}, ColorDepth::Sixteen, {11, 4}},
      {{'a', Color::Yellow, Color::Blue, AttrNone}, ColorDepth::Eight, {3, 4, true}},
      {{'a', Color::Black, Color::White, AttrNone}, ColorDepth::Eight, {0, 7}},
      {{'a', Color::Red, Color::Cyan, AttrReverse | AttrBold},
       ColorDepth::Sixteen,
       {1, 6, true, true}},
      {{'a', Color::Black, Color::LightGrey, AttrUnderline},
       ColorDepth::Eight,
       {0, 7, false, false, true}},
      {{'a', Color::Yellow, Color::Blue, AttrReverse}, ColorDepth::None, {-1, -1, false, true}},
      {{'a', Color::Black, Color::LightGrey, AttrBold}, ColorDepth::None, {-1, -1, true}},
      {{'a', Color::DarkGrey, Color::LightGrey, AttrNone},
       ColorDepth::None,
       {-1, -1, false, false, false, true}},
      {{'a', Color::DarkGrey, Color::LightGrey, AttrNone}, ColorDepth::Eight, {0, 7, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(styleOf(c.cell, c.depth), c.style)
        << "fg " << int(c.cell.fg) << " bg " << int(c.cell.bg) << " attrs " << int(c.cell.attrs)
        << " depth " << int(c.depth);
  }
}

}  // namespace
}  // namespace varnello
