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

}  // namespace varnello
