/*
 * Keeps a window's caption, visibility and keyboard focus, and passes changes on to its desktop.
 * Every focus change goes through focusOn, which tells the old control it lost the focus; setFocus
 * and focusNext then call focusMovedHere on the new one, which moveFocus and settleFocus leave
 * out. Tab order is worked out afresh from the controls on each request, so a changed TabIndex
 * counts at the next move.
 */
#include "toolkit/forms/form.h"

#include <algorithm>

#include "toolkit/core/error.h"
#include "toolkit/forms/desktop.h"

namespace varnello {

Form::Form(Desktop& desktop, std::string name, Rect rect)
    : desktop_(desktop), name_(std::move(name)), rect_(rect) {}

void Form::setCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  markChanged();
}

void Form::setVisible(bool visible) {
  if (visible) {
    Form* modal = desktop_.modalForm();
    // Tested before the early return, so showing a window that is already visible fails too. A
    // modal window that is hidden blocks nothing.
    if (modal != nullptr && modal != this && modal->visible())
      throw Error(err::CantShowNonModalForm);
    if (visible_) return;
    visible_ = true;
    desktop_.formShown(*this);
  } else {
    if (!visible_) return;
    visible_ = false;
    desktop_.formHidden(*this);
  }
}

Control* Form::find(std::string_view name) const {
  for (const auto& control : controls_) {
    if (control->name() == name) return control.get();
  }
  return nullptr;
}

void Form::setFocus(Control& control) {
  if (&control.form() != this || !control.canTakeFocus()) throw Error(err::IllegalFunctionCall);
  focusOn(&control);
  control.focusMovedHere();
}

void Form::moveFocus(Control& control) {
  if (&control.form() != this || !control.canTakeFocus()) throw Error(err::IllegalFunctionCall);
  focusOn(&control);
}

void Form::focusOn(Control* target) {
  if (target == focused_) return;
  // The old control hears of its loss while focused_ still points to it.
  if (focused_ != nullptr) focused_->focusLost();
  focused_ = target;
  markChanged();
}

std::vector<Control*> Form::tabStops() const {
  std::vector<Control*> stops;
  for (const auto& control : controls_) {
    if (control->canTakeFocus() && control->tabStop()) stops.push_back(control.get());
  }
  // Stable, so controls with equal TabIndex keep the order they were added in.
  std::stable_sort(stops.begin(), stops.end(), [](const Control* a, const Control* b) {
    return a->tabIndex() < b->tabIndex();
  });
  return stops;
}

void Form::focusNext(bool backwards) {
  std::vector<Control*> stops = tabStops();
  if (stops.empty()) return;
  auto n = static_cast<int>(stops.size());
  // Also the wrap-around result when the searches below find no stop beyond the focus.
  int next = backwards ? n - 1 : 0;
  auto at = std::find(stops.begin(), stops.end(), focused_);
  if (at != stops.end()) {
    int i = static_cast<int>(at - stops.begin());
    // Adding n keeps the remainder from going negative: with three stops, going back from 0 gives
    // (0 + 3 - 1) % 3 = 2.
    next = backwards ? (i + n - 1) % n : (i + 1) % n;
  } else if (focused_ != nullptr) {
    // The focus sits off the tab order (an option that is not the selected
    // one): go on from its place in the order, leaving its group.
    auto sameGroup = [this](const Control* c) {
      return focused_->kind() == ControlKind::OptionButton &&
             c->kind() == ControlKind::OptionButton && c->container() == focused_->container();
    };
    int index = focused_->tabIndex();
    if (backwards) {
      // With stops at TabIndex 1, 4 and 7 and the focus at 5, this finds 4; the forward search
      // finds 7.
      for (int i = n - 1; i >= 0; --i) {
        const Control* c = stops[static_cast<std::size_t>(i)];
        if (c->tabIndex() < index && !sameGroup(c)) {
          next = i;
          break;
        }
      }
    } else {
      for (int i = 0; i < n; ++i) {
        const Control* c = stops[static_cast<std::size_t>(i)];
        if (c->tabIndex() > index && !sameGroup(c)) {
          next = i;
          break;
        }
      }
    }
  }
  Control* target = stops[static_cast<std::size_t>(next)];
  focusOn(target);
  target->focusMovedHere();
}

void Form::settleFocus() {
  if (!visible_) return;
  if (focused_ != nullptr && focused_->canTakeFocus()) return;
  Control* target = nullptr;
  std::vector<Control*> stops = tabStops();
  if (!stops.empty()) {
    target = stops.front();
  } else {
    // Nothing has a tab stop (say, a group with no option selected): any
    // control that can hold the focus, by tab order.
    for (const auto& control : controls_) {
      if (!control->canTakeFocus()) continue;
      if (target == nullptr || control->tabIndex() < target->tabIndex()) target = control.get();
    }
  }
  // With no usable control target is null, which leaves the window without a focus.
  focusOn(target);
  markChanged();
}

void Form::markChanged() { desktop_.markChanged(); }

}  // namespace varnello
