#pragma once

#include "toolkit/forms/control.h"

namespace varnello {

class CheckBox : public Control {
 public:
  CheckBox(Form& form, std::string name, Control* container, Rect rect)
      : Control(form, ControlKind::CheckBox, std::move(name), container, rect) {}
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  bool focusable() const override { return true; }
  char accessKey() const override { return accessKeyOf(caption_); }
  // Space toggles it, as do Alt with its access key (which focuses it) and a click.
  void keyPressed(const KeyEvent& key) override;
  void accessKeyPressed() override;
  void clicked(int row, int col) override;

  // 0 clear, 1 ticked.
  int value() const { return value_; }
  // Raises Click at once, nested in this call, when the value changes; also
  // while disabled.
  void setValue(int value);
  // The user's click or Space: toggles when usable.
  void toggle();

 private:
  std::string caption_;
  int value_ = 0;
};

}  // namespace varnello
