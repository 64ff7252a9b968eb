#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "toolkit/forms/color.h"
#include "toolkit/forms/input_event.h"
#include "toolkit/forms/rect.h"

namespace varnello {

class Form;

enum class ControlKind {
  Label,
  TextBox,
  OptionButton,
  CheckBox,
  CommandButton,
  Frame,
  PictureBox,
  FileListBox,
};

// A control of a window: plain properties plus its Click and KeyPress handlers.
// The model knows nothing of how it is drawn or of the terminal.
class Control {
 public:
  Control(Form& form, ControlKind kind, std::string name, Control* container, Rect rect);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  ControlKind kind() const { return kind_; }
  Form& form() const { return form_; }
  // The frame or picture box that holds the control; nullptr when it sits
  // directly on the window.
  Control* container() const { return container_; }
  const Rect& rect() const { return rect_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool visible() const { return visible_; }
  void setVisible(bool visible);
  int tabIndex() const { return tabIndex_; }
  void setTabIndex(int index) { tabIndex_ = index; }
  virtual bool tabStop() const { return tabStop_; }
  void setTabStop(bool stop) { tabStop_ = stop; }
  Color backColor() const { return backColor_; }
  void setBackColor(Color c);
  Color foreColor() const { return foreColor_; }
  void setForeColor(Color c);
  int borderStyle() const { return borderStyle_; }
  void setBorderStyle(int style);

  // Visible and enabled, and so is every container up to the window: a
  // disabled frame or picture box makes its contents unusable.
  bool usable() const;
  // Whether this kind of control can hold the focus at all (labels and frames
  // never do).
  virtual bool focusable() const { return false; }
  // Whether SetFocus may move the focus here now: focusable, usable and on a
  // visible window.
  bool canTakeFocus() const;
  // The letter after "&" in the caption, upper-cased; 0 when there is none.
  virtual char accessKey() const { return 0; }
  // Told by the window: the focus was moved here as a whole (the program's
  // SetFocus, Tab or Shift+Tab; not a click, which has a place of its own),
  // or the focus left.
  virtual void focusMovedHere() {}
  virtual void focusLost() {}

  // What the user's input does to a control of this kind; the desktop has
  // found the control and checked that it is usable. Each does nothing
  // unless the kind says otherwise.
  //
  // A key while the control has the focus (Tab and Alt+letter excepted).
  virtual void keyPressed(const KeyEvent& /*key*/) {}
  // Alt with the control's access key.
  virtual void accessKeyPressed() {}
  // A click: the left button pressed and released on the control, at that
  // screen cell. The control has the focus if it can take it.
  virtual void clicked(int /*row*/, int /*col*/) {}
  // The left button pressed at a screen cell: true when the press acted at
  // once and is no start of a click.
  virtual bool pressedAt(int /*row*/, int /*col*/) { return false; }
  // The mouse wheel turned over the control.
  virtual void wheelTurned(bool /*up*/) {}
  // Pasted text while the control has the focus: a line of it (no control
  // character in it), or the break between two lines. What is pasted is never
  // taken as keys.
  virtual void textPasted(std::u32string_view /*line*/) {}
  virtual void lineBreakPasted() {}

  // Moves the focus here if the control can take it now.
  void focusIfPossible();

  // Handlers. Click takes nothing; KeyPress gets the character code and may
  // change it (0 swallows the key).
  std::function<void()> onClick;
  std::function<void(int& keyAscii)> onKeyPress;

  // Raises Click as the user's action would.
  void raiseClick();
  // Raises KeyPress; the handler may change the code (0 swallows the key).
  void raiseKeyPress(int& keyAscii);

 protected:
  // Tells the window that something visible changed.
  void changed();

 private:
  void moveFocusIfLost();

  Form& form_;
  ControlKind kind_;
  std::string name_;
  Control* container_;
  Rect rect_;
  bool enabled_ = true;
  bool visible_ = true;
  int tabIndex_ = 0;
  bool tabStop_ = true;
  Color backColor_ = Color::LightGrey;
  Color foreColor_ = Color::Black;
  int borderStyle_ = 0;
};

// The letter that "&" marks in a caption, upper-cased, or 0.
char accessKeyOf(const std::string& caption);

}  // namespace varnello
