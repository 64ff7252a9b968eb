#pragma once

#include <cstdint>

#include "toolkit/forms/color.h"
#include "toolkit/paint/cell_grid.h"

namespace varnello {

// How many colours the terminal offers: 256 (xterm's palette) or any colour
// by its red, green and blue (direct colour) are enough for the PC's own.
enum class ColorDepth { None, Eight, Sixteen, Palette256, Direct };

// The terminal's number for a colour of the PC screen among its sixteen. The
// PC counts blue as 1 and red as 4; terminals count red as 1 and blue as 4.
int terminalColor(Color color);

// The colour as the PC text screen shows it, 0xRRGGBB: light grey is
// #AAAAAA, not the gray90 a terminal may give its colour 7.
std::uint32_t pcColorRgb(Color color);
// The colour of xterm's 256 (its 6x6x6 cube and grey ramp, which terminals
// share; the first sixteen are each terminal's own) nearest to `rgb`.
int nearestPaletteColor(std::uint32_t rgb);
// The red, green and blue of one of those 240 colours.
std::uint32_t paletteColorRgb(int index);

// A cell as the terminal draws it: colour numbers (-1 where colours are not
// used) and attributes.
struct TerminalStyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool dim = false;
  friend bool operator==(const TerminalStyle&, const TerminalStyle&) = default;
};

// With 256 colours or direct colour the PC's colours are drawn as the PC
// draws them; with sixteen, as the terminal's own sixteen. With eight colours
// a bright foreground becomes bold and a bright background loses its
// brightness; without colours only the attributes remain, which is why focus
// and selection always carry some, and a text box's field is underlined so
// that it can be found. Dark grey is how a control that cannot be used looks:
// with fewer than 16 colours it is the terminal's dim attribute (`canDim`),
// or else a colour plainly weaker than the background's usual text, never
// bold; on a terminal with neither colours nor dim everything else is bold,
// so that what cannot be used stands apart at normal intensity.
TerminalStyle styleOf(const Cell& cell, ColorDepth depth, bool canDim);

}  // namespace varnello
