/*
 * Keeps at most one option selected among those sharing a container when selection goes through
 * setValue. Keys, clicks and access keys reach it through choose, which ignores unusable options.
 */
#include "toolkit/forms/option_button.h"

#include <algorithm>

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
    // The others are cleared first, so a Click handler finds only this option selected.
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

// An option already selected raises no second Click, since setValue returns early.
void OptionButton::choose() {
  if (usable()) setValue(true);
}

std::vector<OptionButton*> OptionButton::group() const {
  std::vector<OptionButton*> members;
  for (const auto& control : form().controls()) {
    // Hidden and disabled options count as members too; neighbour skips them.
    if (control->kind() != ControlKind::OptionButton || control->container() != container())
      continue;
    members.push_back(static_cast<OptionButton*>(control.get()));
  }
  return members;
}

void OptionButton::keyPressed(const KeyEvent& key) {
  if (key.key == Key::Char && key.ch == U' ') {
    choose();
    return;
  }
  const bool back = key.key == Key::Up || key.key == Key::Left;
  const bool forward = key.key == Key::Down || key.key == Key::Right;
  if (!back && !forward) return;
  if (OptionButton* next = neighbour(back)) {
    // The focus is moved first, so it is dealt with before Click is raised.
    next->focusIfPossible();
    next->choose();
  }
}

void OptionButton::accessKeyPressed() {
  focusIfPossible();
  choose();
}

void OptionButton::clicked(int /*row*/, int /*col*/) { choose(); }

OptionButton* OptionButton::neighbour(bool backwards) const {
  std::vector<OptionButton*> options = group();
  auto n = static_cast<int>(options.size());
  int at = static_cast<int>(std::find(options.begin(), options.end(), this) - options.begin());
  for (int step = 1; step < n; ++step) {
    // Wraps around: of 3 options, going back from 0 tries 2, then 1. A lone option has no
    // neighbour.
    int i = backwards ? (at - step + n) % n : (at + step) % n;
    OptionButton* candidate = options[static_cast<std::size_t>(i)];
    if (candidate->usable()) return candidate;
  }
  return nullptr;
}

}  // namespace varnello
