#include "toolkit/backends/terminal/terminal_style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// With 256 colours the PC's are drawn as the nearest of xterm's fixed 240
// (its own first sixteen differ from terminal to terminal); with direct
// colour as they are. Light grey is #AAAAAA either way near enough, not the
// terminal's gray90.
TEST(TerminalStyle, PcColoursAsThePcDrawsThem) {
  struct Case {
    Color color;
    std::uint32_t rgb;
    int palette;
  };
  const Case cases[] = {
      {Color::Black, 0x000000, 16},        {Color::Blue, 0x0000AA, 19},
      {Color::Green, 0x00AA00, 34},        {Color::Cyan, 0x00AAAA, 37},
      {Color::Red, 0xAA0000, 124},         {Color::Magenta, 0xAA00AA, 127},
      {Color::Brown, 0xAA5500, 130},       {Color::LightGrey, 0xAAAAAA, 248},
      {Color::DarkGrey, 0x555555, 240},    {Color::LightBlue, 0x5555FF, 63},
      {Color::LightGreen, 0x55FF55, 83},   {Color::LightCyan, 0x55FFFF, 87},
      {Color::LightRed, 0xFF5555, 203},    {Color::LightMagenta, 0xFF55FF, 207},
      {Color::Yellow, 0xFFFF55, 227},      {Color::White, 0xFFFFFF, 231},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.color));
    EXPECT_EQ(pcColorRgb(c.color), c.rgb);
    EXPECT_EQ(nearestPaletteColor(c.rgb), c.palette);
    const Cell cell{'a', c.color, c.color, AttrNone};
    EXPECT_EQ(styleOf(cell, ColorDepth::Palette256, true), (TerminalStyle{c.palette, c.palette}));
    EXPECT_EQ(styleOf(cell, ColorDepth::Direct, true),
              (TerminalStyle{static_cast<int>(c.rgb), static_cast<int>(c.rgb)}));
  }
  EXPECT_EQ(paletteColorRgb(248), 0xA8A8A8u);
  EXPECT_EQ(paletteColorRgb(227), 0xFFFF5Fu);
  EXPECT_EQ(paletteColorRgb(16), 0x000000u);
  EXPECT_EQ(paletteColorRgb(231), 0xFFFFFFu);
}

double luminance(std::uint32_t rgb) {
  const auto channel = [rgb](int shift) {
    const double c = static_cast<double>(rgb >> shift & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(16) + 0.7152 * channel(8) + 0.0722 * channel(0);
}

double contrast(std::uint32_t a, std::uint32_t b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Yellow captions on the light grey window ("Standard", "2 Part", "HELP")
// read as they did on the PC, not at the 1.17:1 of yellow on gray90.
TEST(TerminalStyle, YellowOnLightGreyKeepsThePcsContrast) {
  const double pc = contrast(pcColorRgb(Color::Yellow), pcColorRgb(Color::LightGrey));
  EXPECT_NEAR(pc, 2.18, 0.01);
  EXPECT_LT(contrast(0xFFFF00, 0xE5E5E5), 1.2) << "xterm's own yellow on its gray90";
  const double drawn = contrast(paletteColorRgb(nearestPaletteColor(pcColorRgb(Color::Yellow))),
                                paletteColorRgb(nearestPaletteColor(pcColorRgb(Color::LightGrey))));
  EXPECT_GE(drawn, pc);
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
      // Neither colours nor dim: what can be used is bold, what cannot is not.
      {{'a', Color::Black, Color::LightGrey, AttrNone}, ColorDepth::None, {-1, -1, true}, false},
      {{'a', Color::Yellow, Color::LightGrey, AttrReverse},
       ColorDepth::None,
       {-1, -1, true, true},
       false},
      {{'a', Color::DarkGrey, Color::LightGrey, AttrBold}, ColorDepth::None, {-1, -1}, false},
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
      {{'a', Color::White, Color::Blue, AttrField}, ColorDepth::None, {-1, -1, true, false, true}, false},
      {{' ', Color::White, Color::Blue, AttrField}, ColorDepth::Eight, {7, 4, true}},
      {{' ', Color::White, Color::Blue, AttrField}, ColorDepth::Sixteen, {15, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(styleOf(c.cell, c.depth, c.canDim), c.style) << "depth " << int(c.depth);
  }
}

}  // namespace
}  // namespace varnello
