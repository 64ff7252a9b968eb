/*
 * Funnels Space, Enter, the access key and a mouse click into one press, which raises Click only
 * while the button and its containers are visible and enabled.
 */
#include "toolkit/forms/command_button.h"

namespace varnello {

void CommandButton::setCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  changed();
}

void CommandButton::press() {
  if (usable()) raiseClick();
}

void CommandButton::keyPressed(const KeyEvent& key) {
  if ((key.key == Key::Char && key.ch == U' ') || key.key == Key::Enter) press();
}

void CommandButton::accessKeyPressed() { press(); }

void CommandButton::clicked(int /*row*/, int /*col*/) { press(); }

}  // namespace varnello
