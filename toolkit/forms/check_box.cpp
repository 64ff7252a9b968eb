#include "toolkit/forms/check_box.h"

namespace varnello {

void CheckBox::setCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  changed();
}

void CheckBox::setValue(int value) {
  int ticked = value != 0 ? 1 : 0;
  if (value_ == ticked) return;
  value_ = ticked;
  changed();
  // Code that sets the value gets the Click the user's tick would raise, at once.
  raiseClick();
}

void CheckBox::toggle() {
  if (usable()) setValue(value_ == 0 ? 1 : 0);
}

void CheckBox::keyPressed(const KeyEvent& key) {
  if (key.key == Key::Char && key.ch == U' ') toggle();
}

void CheckBox::accessKeyPressed() {
  focusIfPossible();
  toggle();
}

void CheckBox::clicked(int /*row*/, int /*col*/) { toggle(); }

}  // namespace varnello
