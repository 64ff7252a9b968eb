#include "toolkit/backends/terminal/terminal_style.h"

namespace varnello {

int terminalColor(Color color) {
  // Blue, green, red swap places: PC bit 0 is blue, terminal bit 0 is red.
  static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int pc = static_cast<int>(color) & 15;
  return kBase[pc & 7] + (pc & 8);
}

std::uint32_t pcColorRgb(Color color) {
  static constexpr std::uint32_t kPc[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  return kPc[static_cast<int>(color) & 15];
}

std::uint32_t paletteColorRgb(int index) {
  if (index >= 232) {
    const std::uint32_t grey = 8 + 10 * static_cast<std::uint32_t>(index - 232);
    return grey << 16 | grey << 8 | grey;
  }
  const auto level = [](int step) { return step == 0 ? 0u : static_cast<std::uint32_t>(55 + 40 * step); };
  const int cube = index - 16;
  return level(cube / 36) << 16 | level(cube / 6 % 6) << 8 | level(cube % 6);
}

int nearestPaletteColor(std::uint32_t rgb) {
  const auto part = [](std::uint32_t colour, int shift) { return static_cast<int>(colour >> shift & 0xFF); };
  int best = 16;
  int bestDistance = -1;
  for (int index = 16; index < 256; ++index) {
    const std::uint32_t candidate = paletteColorRgb(index);
    int distance = 0;
    for (int shift : {16, 8, 0}) {
      const int d = part(rgb, shift) - part(candidate, shift);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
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
    case ColorDepth::Direct:
      // Black is 0, which direct-colour terminals take for their own black.
      style.fg = static_cast<int>(pcColorRgb(cell.fg));
      style.bg = static_cast<int>(pcColorRgb(cell.bg));
      break;
    case ColorDepth::Palette256:
      style.fg = nearestPaletteColor(pcColorRgb(cell.fg));
      style.bg = nearestPaletteColor(pcColorRgb(cell.bg));
      break;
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
      if (!canDim) style.bold = !unusable;
      if (cell.attrs & AttrField) style.underline = true;
      break;
  }
  return style;
}

}  // namespace varnello
