#pragma once

#include <vector>

#include "toolkit/forms/control.h"

namespace varnello {

// The option buttons of one container form a group in which at most one is
// selected.
class OptionButton : public Control {
 public:
  OptionButton(Form& form, std::string name, Control* container, Rect rect)
      : Control(form, ControlKind::OptionButton, std::move(name), container, rect) {}
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  bool focusable() const override { return true; }
  char accessKey() const override { return accessKeyOf(caption_); }
  // Space chooses it, as do Alt with its access key (which focuses it) and a
  // click; the arrow keys choose the next or previous usable option of the
  // group, wrapping around, and move the focus there.
  void keyPressed(const KeyEvent& key) override;
  void accessKeyPressed() override;
  void clicked(int row, int col) override;
  // Tab reaches a group through its selected option only.
  bool tabStop() const override { return value_; }

  bool value() const { return value_; }
  // True selects this option, clears the others of its group and raises Click
  // at once, nested in this call; it does nothing when the option is already
  // selected. False only clears it. Both work while disabled too.
  void setValue(bool selected);
  // The user's choice of this option (click, arrow, Space, access key): the
  // same as setValue(true) when usable.
  void choose();

  // The other option buttons of the same container, in creation order, this one included.
  std::vector<OptionButton*> group() const;

 private:
  // The next (or previous) usable option of the group, wrapping around.
  OptionButton* neighbour(bool backwards) const;

  std::string caption_;
  bool value_ = false;
};

}  // namespace varnello
