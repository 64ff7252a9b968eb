#pragma once

#include "toolkit/forms/control.h"

namespace varnello {

// A frame: a container with a border and a caption in it. Never takes the focus.
class Frame : public Control {
 public:
  Frame(Form& form, std::string name, Control* container, Rect rect)
      : Control(form, ControlKind::Frame, std::move(name), container, rect) {
    setBorderStyle(1);
  }
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);

 private:
  std::string caption_;
};

// A picture box used as a container; with BorderStyle 1 it has a border.
// It holds no picture and takes no focus of its own.
class PictureBox : public Control {
 public:
  PictureBox(Form& form, std::string name, Control* container, Rect rect)
      : Control(form, ControlKind::PictureBox, std::move(name), container, rect) {}
};

}  // namespace varnello
