#include "toolkit/backends/terminal/terminal_style.h"

namespace varnello {

int terminalColor(Color color) {
  // Blue, green, red swap places: PC bit 0 is blue, terminal bit 0 is red.
  static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int pc = static_cast<int>(color) & 15;
  return kBase[pc & 7] + (pc & 8);
}

TerminalStyle styleOf(const Cell& cell, ColorDepth depth) {
  TerminalStyle style;
  style.bold = (cell.attrs & AttrBold) != 0;
  style.reverse = (cell.attrs & AttrReverse) != 0;
  style.underline = (cell.attrs & AttrUnderline) != 0;
  switch (depth) {
    case ColorDepth::Sixteen:
      style.fg = terminalColor(cell.fg);
      style.bg = terminalColor(cell.bg);
      break;
    case ColorDepth::Eight:
      style.fg = terminalColor(cell.fg) & 7;
      style.bg = terminalColor(cell.bg) & 7;
      if (static_cast<int>(cell.fg) >= 8) style.bold = true;
      break;
    case ColorDepth::None:
      style.dim = cell.fg == Color::DarkGrey;
      break;
  }
  return style;
}

}  // namespace varnello
