#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/forms/color.h"
#include "toolkit/forms/control.h"
#include "toolkit/forms/rect.h"

namespace varnello {

class Desktop;

// A window: a border with the caption in its top edge, and its controls.
// Created hidden; only Visible changes while the program runs.
class Form {
 public:
  Form(Desktop& desktop, std::string name, Rect rect);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return name_; }
  Desktop& desktop() const { return desktop_; }
  // On the screen, border included.
  const Rect& rect() const { return rect_; }
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  Color backColor() const { return backColor_; }
  void setBackColor(Color c) { backColor_ = c; }
  Color foreColor() const { return foreColor_; }
  void setForeColor(Color c) { foreColor_ = c; }
  int borderStyle() const { return borderStyle_; }
  void setBorderStyle(int style) { borderStyle_ = style; }

  bool visible() const { return visible_; }
  // Showing fails with error 401 while another window is shown modally;
  // hiding the modal window ends its modal state at once.
  void setVisible(bool visible);

  // Adds a control; controls are drawn in the order they were added, so a
  // container must come before what it holds.
  template <class T>
  T& add(std::unique_ptr<T> control) {
    T& ref = *control;
    controls_.push_back(std::move(control));
    return ref;
  }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  Control* find(std::string_view name) const;
  // The control of that name and kind; a missing name is a programming error.
  template <class T>
  T& get(std::string_view name) const {
    auto* found = dynamic_cast<T*>(find(name));
    if (found == nullptr) throw std::logic_error("no control " + std::string(name));
    return *found;
  }

  Control* focused() const { return focused_; }
  // SetFocus: fails with error 5 when the control cannot take the focus. A
  // text box the program puts the focus on has its whole text selected, so
  // that typing replaces the value it shows; so has one that Tab or
  // Shift+Tab reaches.
  void setFocus(Control& control);
  // The focus moved by the user's click or back after a message box: nothing
  // is selected. Fails as setFocus does.
  void moveFocus(Control& control);
  // The controls that Tab can reach now, by TabIndex.
  std::vector<Control*> tabStops() const;
  // Moves the focus to the next (or previous) tab stop, wrapping around.
  void focusNext(bool backwards = false);
  // Puts the focus somewhere sensible after the window was shown or the
  // focused control became unusable: the last focused control if it can
  // still take it, otherwise the first tab stop.
  void settleFocus();

  // Set when something visible changed; the desktop repaints and clears it.
  void markChanged();

 private:
  void focusOn(Control* target);

  Desktop& desktop_;
  std::string name_;
  Rect rect_;
  std::string caption_;
  Color backColor_ = Color::LightGrey;
  Color foreColor_ = Color::Black;
  int borderStyle_ = 1;
  bool visible_ = false;
  std::vector<std::unique_ptr<Control>> controls_;
  Control* focused_ = nullptr;
};

}  // namespace varnello
