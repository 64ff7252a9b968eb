#include "toolkit/backends/terminal/terminal_style.h"

namespace varnello {

int terminalColor(Color color) {
  // Blue, green, red swap places: PC bit 0 is blue, terminal bit 0 is red.
  static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int pc = static_cast<int>(color) & 15;
  return kBase[pc & 7] + (pc & 8);
}

namespace {

// Terminal colours 0-7 on which dimmed light grey reads better than dimmed
// black: black, red, blue, magenta.
bool darkBackground(int bg) { return bg == 0 || bg == 1 || bg == 4 || bg == 5; }

// Without a dim attribute: for each background, a colour close to it, so
// that the text is plainly weaker than the enabled text (black, blue or
// white) drawn there.
int weakColorOn(int bg) {
  static constexpr int kWeak[8] = {4, 0, 0, 7, 6, 4, 7, 6};
  return kWeak[bg & 7];
}

}  // namespace

TerminalStyle styleOf(const Cell& cell, ColorDepth depth, bool canDim) {
  TerminalStyle style;
  style.bold = (cell.attrs & AttrBold) != 0;
  style.reverse = (cell.attrs & AttrReverse) != 0;
  style.underline = (cell.attrs & AttrUnderline) != 0;
  const bool unusable = cell.fg == Color::DarkGrey;
  switch (depth) {
    case ColorDepth::Sixteen:
      style.fg = terminalColor(cell.fg);
      style.bg = terminalColor(cell.bg);
      break;
    case ColorDepth::Eight:
      style.bg = terminalColor(cell.bg) & 7;
      if (unusable && canDim) {
        style.fg = darkBackground(style.bg) ? 7 : 0;
        style.dim = true;
      } else if (unusable) {
        style.fg = weakColorOn(style.bg);
      } else {
        style.fg = terminalColor(cell.fg) & 7;
        if (static_cast<int>(cell.fg) >= 8) style.bold = true;
      }
      break;
    case ColorDepth::None:
      style.dim = unusable && canDim;
      if (cell.attrs & AttrField) style.underline = true;
      break;
  }
  return style;
}

}  // namespace varnello
