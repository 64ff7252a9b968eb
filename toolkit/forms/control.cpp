/*
 * Holds a control's state and passes its effects on to the window: a setter that changes a value
 * marks the window changed, and enabling, disabling, showing or hiding also checks the focus.
 * Whether a control can act is worked out anew from its container chain on each call, so a
 * container's change needs no update of its contents.
 */
#include "toolkit/forms/control.h"

#include <cctype>

#include "toolkit/forms/form.h"
#include "toolkit/forms/geometry.h"

namespace varnello {

Control::Control(Form& form, ControlKind kind, std::string name, Control* container, Rect rect)
    : form_(form), kind_(kind), name_(std::move(name)), container_(container), rect_(rect) {}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  changed();
  // Comes after enabled_ is stored, because the check reads the new state through canTakeFocus().
  moveFocusIfLost();
}

void Control::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  changed();
  moveFocusIfLost();
}

void Control::setBackColor(Color c) {
  if (backColor_ == c) return;
  backColor_ = c;
  changed();
}

void Control::setForeColor(Color c) {
  if (foreColor_ == c) return;
  foreColor_ = c;
  changed();
}

void Control::setBorderStyle(int style) {
  if (borderStyle_ == style) return;
  borderStyle_ = style;
  changed();
}

bool Control::usable() const {
  for (const Control* c = this; c != nullptr; c = c->container()) {
    if (!c->visible() || !c->enabled()) return false;
  }
  return true;
}

bool Control::canTakeFocus() const { return focusable() && usable() && form_.visible(); }

void Control::focusIfPossible() {
  if (canTakeFocus()) form_.moveFocus(*this);
}

void Control::raiseClick() {
  // A copy, so that a handler may replace itself while it runs.
  if (auto handler = onClick) handler();
}

void Control::raiseKeyPress(int& keyAscii) {
  if (auto handler = onKeyPress) handler(keyAscii);
}

void Control::changed() { form_.markChanged(); }

// Disabling or hiding a control (or its container) must not leave the focus
// on something the user cannot see act.
void Control::moveFocusIfLost() {
  // Tests the focused control, not this one: hiding a frame can take the focus from a text box
  // inside it.
  Control* focused = form_.focused();
  if (form_.visible() && focused != nullptr && !focused->canTakeFocus()) form_.settleFocus();
}

char accessKeyOf(const std::string& caption) {
  Caption parsed = parseCaption(caption);
  if (parsed.accessOffset < 0) return 0;
  auto byte =
      static_cast<unsigned char>(parsed.text[static_cast<std::size_t>(parsed.accessOffset)]);
  // Other bytes give no access key, matching the desktop, which compares ASCII only.
  if (byte >= 0x80) return 0;
  return static_cast<char>(std::toupper(byte));
}

}  // namespace varnello
