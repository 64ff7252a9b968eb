#pragma once

#include "toolkit/forms/control.h"
#include "toolkit/paint/canvas.h"

namespace varnello {

// How a control shows whether it can be used and has the focus.
struct ControlState {
  bool usable = true;
  bool focused = false;
  // The terminal cursor goes into a focused text box.
  bool cursor = false;
};

// Draws the control at its place on the screen; the canvas is already clipped
// to its cells.
void paintControl(Canvas& canvas, const Control& control, const ControlState& state);

// A push button, "< Caption >" on one row, or a box with the caption centred
// in its middle row. Message boxes use it too.
void paintButton(Canvas& canvas, const Rect& r, const std::string& caption, Pen pen,
                 const ControlState& state);

// Dark grey text is how an unusable control looks; on a dark grey background
// black is used instead.
Color dimmed(Color bg);

}  // namespace varnello
