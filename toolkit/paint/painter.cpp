/*
 * Paints the whole desktop into the grid from scratch: the visible window with its controls, then
 * the progress line, then an open message box, each over what came before. Every layer gets a
 * canvas clipped to its own rectangle, and controls are clipped further to the borders around
 * them. The model is only read; the grid, with its cursor, is the result.
 */
#include "toolkit/paint/painter.h"

#include <algorithm>

#include "toolkit/forms/geometry.h"
#include "toolkit/paint/canvas.h"
#include "toolkit/paint/paint_controls.h"

namespace varnello {

namespace {

// Window BorderStyle: 0 none; 2 (sizable) and 3 (fixed double) a double line;
// any other a single line.
std::optional<Line> borderOf(const Form& form) {
  switch (form.borderStyle()) {
    case 0:
      return std::nullopt;
    case 2:
    case 3:
      return Line::Double;
    default:
      return Line::Single;
  }
}

// A control's own visible flag is not enough: one inside a hidden container must not be drawn
// either, however deep it is nested.
bool shown(const Control& control) {
  for (const Control* c = &control; c != nullptr; c = c->container()) {
    if (!c->visible()) return false;
  }
  return true;
}

// A control draws inside its container's border, and inside the window's.
Rect clipOf(const Control& control) {
  // Each enclosing container can only shrink the clip. A control 20 wide that starts 5 cells
  // before its container's inner right edge keeps 5 columns; one wholly outside ends up with an
  // empty clip and draws nothing.
  Rect clip = intersect(screenRect(control), innerRect(control.form()));
  for (const Control* c = control.container(); c != nullptr; c = c->container()) {
    clip = intersect(clip, innerRect(*c));
  }
  return clip;
}

void paintForm(CellGrid& grid, const Form& form, bool interactive) {
  Pen pen{form.foreColor(), form.backColor(), AttrNone};
  Canvas canvas(grid, form.rect());
  canvas.fill(form.rect(), pen);
  // A window without a border shows no caption, since the title is written into the top edge.
  if (auto line = borderOf(form)) {
    canvas.box(form.rect(), *line, pen);
    canvas.title(form.rect(), form.caption(), true, pen);
  }
  // Later controls paint over earlier ones. A container fills its whole area, so it has to come
  // before its contents in this list or it would blank them.
  for (const auto& owned : form.controls()) {
    const Control& control = *owned;
    if (!shown(control)) continue;
    ControlState state;
    state.usable = control.usable();
    // Focus is shown just for a usable control in a window that takes input, and the cursor
    // depends on it in turn.
    state.focused = interactive && form.focused() == &control && state.usable;
    state.cursor = state.focused && control.kind() == ControlKind::TextBox;
    Canvas clipped = canvas.within(clipOf(control));
    paintControl(clipped, control, state);
  }
}

void paintProgress(CellGrid& grid, const std::string& text) {
  Pen pen{Color::Black, Color::Cyan, AttrNone};
  const Rect r = progressRect(text);
  Canvas canvas(grid, r);
  canvas.fill(r, pen);
  canvas.box(r, Line::Single, pen);
  // The narrower clip keeps a long text from overwriting the right border.
  canvas.within(Rect{r.top + 1, r.left + 1, 1, r.width - 2}).text(r.top + 1, r.left + 3, text, pen);
}

void paintMessageBox(CellGrid& grid, const MessageBox& box) {
  MessageBoxLayout layout = layoutMessageBox(box);
  const Rect& frame = layout.frame;
  Pen pen{Color::White, Color::Blue, AttrNone};
  Canvas canvas(grid, frame);
  canvas.fill(frame, pen);
  canvas.box(frame, Line::Double, pen);
  canvas.title(frame, box.title, true, Pen{Color::Yellow, Color::Blue, AttrBold});
  Canvas inside =
      canvas.within(Rect{frame.top + 1, frame.left + 1, frame.height - 2, frame.width - 2});
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    inside.text(layout.textTop + static_cast<int>(i), layout.textLeft, layout.lines[i], pen);
  }
  // The layout and the box each hold a list of buttons; stopping at the shorter one keeps both
  // indexes valid.
  for (std::size_t i = 0; i < layout.buttons.size() && i < box.buttons.size(); ++i) {
    ControlState state;
    state.focused = static_cast<int>(i) == box.focusedButton;
    Canvas button = inside.within(layout.buttons[i]);
    paintButton(button, layout.buttons[i], box.buttons[i].caption,
                Pen{Color::Black, Color::LightGrey, AttrNone}, state);
  }
}

}  // namespace

void paintDesktop(const Desktop& desktop, CellGrid& grid) {
  // Clearing also hides the cursor, so it shows after this pass only if a focused text box sets it
  // again.
  grid.clear();
  const MessageBox* box = desktop.openMessageBox();
  const auto& progress = desktop.progress();
  if (const Form* form = desktop.visibleForm()) {
    // While a box or the progress line is up, the window takes no input.
    paintForm(grid, *form, box == nullptr && !progress);
  }
  if (progress) paintProgress(grid, *progress);
  if (box != nullptr) paintMessageBox(grid, *box);
}

}  // namespace varnello
