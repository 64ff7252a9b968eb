#include "toolkit/forms/option_button.h"

#include "toolkit/forms/form.h"

namespace varnello {

void OptionButton::setCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  changed();
}

void OptionButton::setValue(bool selected) {
  if (value_ == selected) return;
  if (selected) {
    for (OptionButton* other : group()) {
      if (other != this && other->value_) {
        other->value_ = false;
        other->changed();
      }
    }
  }
  value_ = selected;
  changed();
  // Selecting from code raises Click inside the setting statement, as the
  // user's choice would; clearing raises nothing.
  if (selected) raiseClick();
}

void OptionButton::choose() {
  if (usable()) setValue(true);
}

std::vector<OptionButton*> OptionButton::group() const {
  std::vector<OptionButton*> members;
  for (const auto& control : form().controls()) {
    if (control->kind() != ControlKind::OptionButton || control->container() != container())
      continue;
    members.push_back(static_cast<OptionButton*>(control.get()));
  }
  return members;
}

}  // namespace varnello
