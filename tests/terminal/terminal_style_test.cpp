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
  bool canDim = true;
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
      {{'a', Color::DarkGrey, Color::LightGrey, AttrNone}, ColorDepth::None, {-1, -1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(styleOf(c.cell, c.depth, c.canDim), c.style)
        << "fg " << int(c.cell.fg) << " bg " << int(c.cell.bg) << " attrs " << int(c.cell.attrs)
        << " depth " << int(c.depth);
  }
}

// A control that cannot be used is drawn dark grey. With eight colours that
// was bold black, which many terminals draw heavier than the enabled text:
// it must come out weaker, by the dim attribute where the terminal has one,
// else by a colour close to the background; never bold.
TEST(TerminalStyle, UnusableTextIsWeakerThanUsableTextWithEightColours) {
  struct Case {
    const char* what;
    Color bg;
    bool canDim;
    TerminalStyle style;
  };
  const Case cases[] = {
      {"dim black on light grey", Color::LightGrey, true, {0, 7, false, false, false, true}},
      {"dim black on cyan", Color::Cyan, true, {0, 6, false, false, false, true}},
      {"dim grey on blue", Color::Blue, true, {7, 4, false, false, false, true}},
      {"dim grey on black", Color::Black, true, {7, 0, false, false, false, true}},
      {"cyan on light grey without dim", Color::LightGrey, false, {6, 7}},
      {"light grey on cyan without dim", Color::Cyan, false, {7, 6}},
      {"cyan on blue without dim", Color::Blue, false, {6, 4}},
      {"blue on black without dim", Color::Black, false, {4, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalStyle style =
        styleOf(Cell{'a', Color::DarkGrey, c.bg, AttrNone}, ColorDepth::Eight, c.canDim);
    EXPECT_EQ(style, c.style);
    EXPECT_FALSE(style.bold);
    EXPECT_NE(style.fg, style.bg) << "still readable";
  }
}

// Without colours a text box's field is underlined, or a blue label line on
// a grey window would not show at all; focus and selection keep reverse.
TEST(TerminalStyle, FieldsAreUnderlinedWithoutColours) {
  const StyleCase cases[] = {
      {{' ', Color::White, Color::Blue, AttrField}, ColorDepth::None, {-1, -1, false, false, true}},
      {{'a', Color::White, Color::Blue, AttrField | AttrReverse},
       ColorDepth::None,
       {-1, -1, false, true, true}},
      {{'a', Color::DarkGrey, Color::Cyan, AttrField},
       ColorDepth::None,
       {-1, -1, false, false, true, false},
       false},
      {{' ', Color::White, Color::Blue, AttrField}, ColorDepth::Eight, {7, 4, true}},
      {{' ', Color::White, Color::Blue, AttrField}, ColorDepth::Sixteen, {15, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(styleOf(c.cell, c.depth, c.canDim), c.style) << "depth " << int(c.depth);
  }
}

}  // namespace
}  // namespace varnello
