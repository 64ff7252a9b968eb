#pragma once

#include "toolkit/forms/control.h"

namespace varnello {

class CommandButton : public Control {
 public:
  CommandButton(Form& form, std::string name, Control* container, Rect rect)
      : Control(form, ControlKind::CommandButton, std::move(name), container, rect) {}
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  bool focusable() const override { return true; }
  char accessKey() const override { return accessKeyOf(caption_); }
  // Space and Enter press it, as do Alt with its access key and a click.
  void keyPressed(const KeyEvent& key) override;
  void accessKeyPressed() override;
  void clicked(int row, int col) override;

  // The user's press (mouse, Space, Enter, access key): raises Click when usable.
  void press();

 private:
  std::string caption_;
};

}  // namespace varnello
