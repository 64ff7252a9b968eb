#pragma once

#include "toolkit/forms/control.h"

namespace varnello {

// Fixed text; word-wrapped within its width. Never takes the focus.
class Label : public Control {
 public:
  Label(Form& form, std::string name, Control* container, Rect rect)
      : Control(form, ControlKind::Label, std::move(name), container, rect) {}
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);

 private:
  std::string caption_;
};

}  // namespace varnello
