#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/forms/color.h"
#include "toolkit/forms/rect.h"
#include "toolkit/paint/cell_grid.h"

namespace varnello {

// The cells of both intersected; empty (height or width 0) when they do not meet.
Rect intersect(const Rect& a, const Rect& b);

struct Pen {
  Color fg = Color::LightGrey;
  Color bg = Color::Black;
  std::uint8_t attrs = AttrNone;
};

enum class Line { Single, Double };

// Drawing into the grid, clipped to a rectangle of the screen.
class Canvas {
 public:
  Canvas(CellGrid& grid, const Rect& clip);
  // The same grid, clipped further.
  Canvas within(const Rect& clip) const { return Canvas(grid_, intersect(clip_, clip)); }
  const Rect& clip() const { return clip_; }

  void put(int row, int col, std::uint8_t ch, const Pen& pen);
  // Bytes of code page 850 from (row, col) to the right.
  void text(int row, int col, std::string_view bytes, const Pen& pen);
  void fill(const Rect& r, const Pen& pen, std::uint8_t ch = ' ');
  // A one-cell frame along the edge of r.
  void box(const Rect& r, Line line, const Pen& pen);
  // " text " in the top edge of r: centred, or from the second cell.
  void title(const Rect& r, std::string_view text, bool centred, const Pen& pen);
  // Turns attributes on for cells already drawn.
  void addAttrs(int row, int col, int width, std::uint8_t attrs);
  void setFg(int row, int col, Color fg);
  // Puts the terminal cursor there when the cell is inside the clip.
  void setCursor(int row, int col);

 private:
  bool inside(int row, int col) const { return clip_.contains(row, col); }

  CellGrid& grid_;
  Rect clip_;
};

}  // namespace varnello
