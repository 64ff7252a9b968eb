#pragma once

#include <span>

#include "toolkit/forms/color.h"
#include "toolkit/forms/control.h"
#include "toolkit/forms/form.h"

namespace varnello {

// One row of a window's layout table. `container` names a frame or picture box
// of an earlier row, or is empty for the window itself. `caption` is the
// Caption, the Text of a text box, or the Pattern of a file list box.
struct LayoutRow {
  ControlKind kind;
  const char* name;
  const char* container;  // "" for the window
  int top, left, height, width;
  int tabIndex;
  const char* caption;
  Color back, fore;
  bool enabled = true;
  int value = 0;        // option button: nonzero selects; check box: 0 or 1
  int borderStyle = 0;  // picture box 1 has a border; text box 1 has a frame
};

// Creates the controls of a layout table on the window, in table order,
// with the table's values and no handler.
void buildControls(Form& form, std::span<const LayoutRow> table);

}  // namespace varnello
