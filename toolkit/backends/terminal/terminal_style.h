#pragma once

#include "toolkit/forms/color.h"
#include "toolkit/paint/cell_grid.h"

namespace varnello {

// How many colours the terminal offers.
enum class ColorDepth { None, Eight, Sixteen };

// The terminal's number for a colour of the PC screen. The PC counts blue as
// 1 and red as 4; terminals count red as 1 and blue as 4.
int terminalColor(Color color);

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

// With eight colours a bright foreground becomes bold and a bright background
// loses its brightness; without colours only the attributes remain, which is
// why focus and selection always carry some, and a text box's field is
// underlined so that it can be found. Dark grey is how a control that cannot
// be used looks: with fewer than 16 colours it is the terminal's dim
// attribute (`canDim`), or else a colour plainly weaker than the background's
// usual text, never bold.
TerminalStyle styleOf(const Cell& cell, ColorDepth depth, bool canDim);

}  // namespace varnello
