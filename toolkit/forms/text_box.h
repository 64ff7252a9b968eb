#pragma once

#include <cstdint>

#include "toolkit/forms/control.h"

namespace varnello {

// A one-line text box. Text is bytes of code page 850 and is not limited to the
// box's width: a longer text scrolls within it.
class TextBox : public Control {
 public:
  TextBox(Form& form, std::string name, Control* container, Rect rect)
      : Control(form, ControlKind::TextBox, std::move(name), container, rect) {}
  const std::string& text() const { return text_; }
  // Puts the cursor at the start of the new text.
  void setText(std::string text);
  bool focusable() const override { return true; }

  // Editing, as the keys do it. The cursor is a byte offset, 0..text().size().
  int cursor() const { return cursor_; }
  // Moves the cursor to a byte offset, clamped to the text.
  void setCursor(int position);
  // A click at a byte offset: blanks at the end of a line mean nothing, so a
  // click past the last character that is not a blank lands right after it.
  void clickAt(int position);
  // The whole text selected, as SetFocus, Tab and Shift+Tab leave it: a
  // typed character replaces it, Backspace or Delete empties the box, a
  // cursor key or a click drops the selection. Shown only while the box has
  // the focus.
  bool selected() const { return selected_; }
  // Selects the whole text, the cursor at its start.
  void selectAll();
  void focusMovedHere() override { selectAll(); }
  void focusLost() override;
  // Typing goes through KeyPress first; the code the handler leaves is what
  // the key does. A character code page 850 lacks, or one of its control
  // codes, is refused with the bell. A click puts the cursor at that cell.
  void keyPressed(const KeyEvent& key) override;
  void clicked(int row, int col) override;
  // Pasted text goes in as typed text does, replacing a selection; a
  // character code page 850 lacks is left out, with one bell for the paste.
  // A line break is the Enter key: KeyPress gets 13 (the label lines move
  // on to the next line).
  void textPasted(std::u32string_view line) override;
  void lineBreakPasted() override;
  // First byte shown at the left edge of the box.
  int scroll() const { return scroll_; }
  bool overwrite() const { return overwrite_; }
  void typeByte(std::uint8_t byte);
  void backspace();
  void deleteForward();
  void moveLeft();
  void moveRight();
  void moveHome();
  void moveEnd();
  void toggleOverwrite();

 private:
  void pressKey(int code);
  void keepCursorInView();
  int size() const;
  // Removes a selected text; false when nothing was selected.
  bool takeSelection();

  std::string text_;
  int cursor_ = 0;
  int scroll_ = 0;
  bool overwrite_ = false;
  bool selected_ = false;
};

}  // namespace varnello
