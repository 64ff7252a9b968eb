/*
 * Turns the layout tables into screen positions, so that tests can click and read controls by
 * name. The position of a control is found by working outwards through its containers to the
 * window, and the single cells used for reading and clicking are derived from that rectangle.
 */
#include "tests/e2e/layout_cells.h"

#include <stdexcept>
#include <string>

#include "fonts/font_window.h"
#include "help/help_window.h"
#include "mainwin/main_window_layout.h"

namespace varnello::e2e {

const LayoutRow& LayoutCells::layoutRow(std::string_view name) const {
  for (const auto& row : layout_) {
    if (name == row.name) return row;
  }
  throw std::invalid_argument("no control " + std::string(name));
}

Rect LayoutCells::rect(std::string_view name) const {
  const LayoutRow& s = layoutRow(name);
  int top = window_.top + 1;
  int left = window_.left + 1;
  if (*s.container != '\0') {
    const LayoutRow& box = layoutRow(s.container);
    // Recursion covers nested containers and ends at a row without one, so containers must not
    // form a loop. With the window at row 0, a frame at 3 and a control at 2 in it: the frame is
    // on row 1 + 3 = 4, the control on 4 + 1 + 2 = 7.
    Rect outer = rect(box.name);
    bool border = box.kind == ControlKind::Frame || box.borderStyle != 0;
    top = outer.top + (border ? 1 : 0);
    left = outer.left + (border ? 1 : 0);
  }
  return Rect{top + s.top, left + s.left, s.height, s.width};
}

CellPos LayoutCells::at(std::string_view name) const {
  Rect r = rect(name);
  return CellPos{r.top, r.left};
}

CellPos LayoutCells::clickCell(std::string_view name) const {
  Rect r = rect(name);
  switch (layoutRow(name).kind) {
    case ControlKind::CommandButton:
      return CellPos{r.top + r.height / 2, r.left + r.width / 2};
    case ControlKind::OptionButton:
    case ControlKind::CheckBox:
      return CellPos{r.top, r.left + 1};
    default:
      // A box of one or two cells is clicked on its first cell.
      return CellPos{r.top, r.left + (r.width > 2 ? 1 : 0)};
  }
}

LayoutCells mainWindowCells() { return LayoutCells(MainWindowRect, mainWindowLayout()); }
LayoutCells fontWindowCells() { return LayoutCells(FontWindowRect, fontWindowLayout()); }
LayoutCells helpWindowCells() { return LayoutCells(HelpWindowRect, helpWindowLayout()); }

}  // namespace varnello::e2e
