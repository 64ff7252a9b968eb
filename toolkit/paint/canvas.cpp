/*
 * Draws characters, frames and titles into the cell grid, dropping whatever falls outside a clip
 * rectangle. Single cells go through put or a test with inside, and fill cuts its rectangle first.
 * Writing a character replaces the whole cell, attributes included, so addAttrs and setFg have to
 * follow the text they decorate.
 */
#include "toolkit/paint/canvas.h"

#include <algorithm>

namespace varnello {

namespace {

struct BoxChars {
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight, across, down;
};
constexpr BoxChars kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr BoxChars kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

}  // namespace

// Rows 2 to 5 and rows 4 to 9 share rows 4 and 5: top 4, bottom 6, height 2. Without the max,
// rectangles that do not meet would get a negative size.
Rect intersect(const Rect& a, const Rect& b) {
  int top = std::max(a.top, b.top);
  int left = std::max(a.left, b.left);
  int bottom = std::min(a.top + a.height, b.top + b.height);
  int right = std::min(a.left + a.width, b.left + b.width);
  return Rect{top, left, std::max(0, bottom - top), std::max(0, right - left)};
}

// Cutting the clip to the grid here is what lets the other methods index cells with no bounds
// check beyond the clip.
Canvas::Canvas(CellGrid& grid, const Rect& clip)
    : grid_(grid), clip_(intersect(clip, Rect{0, 0, CellGrid::Rows, CellGrid::Cols})) {}

void Canvas::put(int row, int col, std::uint8_t ch, const Pen& pen) {
  if (!inside(row, col)) return;
  grid_.at(row, col) = Cell{ch, pen.fg, pen.bg, pen.attrs};
}

// Clipping is per byte, so text that starts left of the clip still shows its later bytes in the
// right columns.
void Canvas::text(int row, int col, std::string_view bytes, const Pen& pen) {
  for (char c : bytes) put(row, col++, static_cast<std::uint8_t>(c), pen);
}

void Canvas::fill(const Rect& r, const Pen& pen, std::uint8_t ch) {
  Rect area = intersect(r, clip_);
  for (int row = area.top; row < area.top + area.height; ++row) {
    for (int col = area.left; col < area.left + area.width; ++col) {
      grid_.at(row, col) = Cell{ch, pen.fg, pen.bg, pen.attrs};
    }
  }
}

void Canvas::box(const Rect& r, Line line, const Pen& pen) {
  if (r.height <= 0 || r.width <= 0) return;
  const BoxChars& c = line == Line::Double ? kDouble : kSingle;
  int bottom = r.top + r.height - 1;
  int right = r.left + r.width - 1;
  for (int col = r.left + 1; col < right; ++col) {
    put(r.top, col, c.across, pen);
    put(bottom, col, c.across, pen);
  }
  for (int row = r.top + 1; row < bottom; ++row) {
    put(row, r.left, c.down, pen);
    put(row, right, c.down, pen);
  }
  // Corners come last; in a one-row rectangle both edges share the row, and the bottom corners
  // remain.
  put(r.top, r.left, c.topLeft, pen);
  put(r.top, right, c.topRight, pen);
  put(bottom, r.left, c.bottomLeft, pen);
  put(bottom, right, c.bottomRight, pen);
}

void Canvas::title(const Rect& r, std::string_view text, bool centred, const Pen& pen) {
  if (text.empty() || r.width < 5) return;
  // Keep the corners and one line cell on each side.
  auto room = static_cast<std::size_t>(r.width - 4);
  // Two of the room's cells go to the blanks around the text: width 10 gives room 6 and at most 4
  // bytes. The inner min keeps the unsigned subtraction from wrapping when room is 1.
  std::string_view shown =
      text.substr(0, std::min(text.size(), room - std::min(room, std::size_t{2})));
  if (shown.empty()) return;
  int len = static_cast<int>(shown.size()) + 2;
  int col = centred ? r.left + (r.width - len) / 2 : r.left + 2;
  put(r.top, col, ' ', pen);
  this->text(r.top, col + 1, shown, pen);
  put(r.top, col + len - 1, ' ', pen);
}

void Canvas::addAttrs(int row, int col, int width, std::uint8_t attrs) {
  for (int c = col; c < col + width; ++c) {
    if (inside(row, c))
      grid_.at(row, c).attrs = static_cast<std::uint8_t>(grid_.at(row, c).attrs | attrs);
  }
}

void Canvas::setFg(int row, int col, Color fg) {
  if (inside(row, col)) grid_.at(row, col).fg = fg;
}

void Canvas::setCursor(int row, int col) {
  if (inside(row, col)) grid_.cursor = CursorPos{row, col};
}

}  // namespace varnello
