#pragma once

#include <span>
#include <string_view>

#include "tests/e2e/screen.h"
#include "toolkit/forms/layout.h"
#include "toolkit/forms/rect.h"

namespace varnello::e2e {

// Where the rows of a window's layout table land on the screen, worked out
// from the table alone: a control at (Top, Left) of the window is at the
// window's inner origin plus (Top, Left); a frame, or a picture box with a
// border, adds one more cell.
class LayoutCells {
 public:
  LayoutCells(Rect window, std::span<const LayoutRow> layout) : window_(window), layout_(layout) {}

  const LayoutRow& layoutRow(std::string_view name) const;
  Rect rect(std::string_view name) const;
  // The first cell of the control.
  CellPos at(std::string_view name) const;
  // Where a click on the control acts: an option's or check box's mark, a
  // button's middle, a text box's first text cell.
  CellPos clickCell(std::string_view name) const;
  std::span<const LayoutRow> layout() const { return layout_; }

 private:
  Rect window_;
  std::span<const LayoutRow> layout_;
};

LayoutCells mainWindowCells();
LayoutCells fontWindowCells();
LayoutCells helpWindowCells();

}  // namespace varnello::e2e
