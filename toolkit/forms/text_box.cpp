/*
 * Edits one line of bytes with a cursor, a scroll offset and a selection that covers the whole
 * text or nothing. Typed characters, Enter and Backspace go through pressKey, where KeyPress comes
 * first; Delete, Insert, the cursor keys and pasted characters bypass it. Edits deal with the
 * selection first, then change text and cursor, then bring the cursor into view and report the
 * change.
 */
#include "toolkit/forms/text_box.h"

#include <algorithm>
#include <optional>

#include "toolkit/core/control_codes.h"
#include "toolkit/core/cp850.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/forms/form.h"
#include "toolkit/forms/geometry.h"

namespace varnello {

namespace {

constexpr int KeyBackspace = 8;

}  // namespace

void TextBox::setText(std::string text) {
  text_ = std::move(text);
  cursor_ = 0;
  scroll_ = 0;
  selected_ = false;
  changed();
}

void TextBox::setCursor(int position) {
  selected_ = false;
  cursor_ = std::clamp(position, 0, size());
  keepCursorInView();
  changed();
}

void TextBox::clickAt(int position) {
  auto end = text_.find_last_not_of(' ');
  // For "AB" followed by two blanks used is 2, so a click at 4 lands on 2 and one at 1 stays
  // there. A text of blanks only gives 0.
  int used = end == std::string::npos ? 0 : static_cast<int>(end) + 1;
  setCursor(std::min(position, used));
}

void TextBox::selectAll() {
  selected_ = true;
  cursor_ = 0;
  keepCursorInView();
  changed();
}

void TextBox::focusLost() {
  if (!selected_) return;
  selected_ = false;
  changed();
}

// True tells backspace and deleteForward that the key has done its work, as the whole text is
// gone.
bool TextBox::takeSelection() {
  if (!selected_) return false;
  selected_ = false;
  text_.clear();
  cursor_ = 0;
  scroll_ = 0;
  changed();
  return true;
}

void TextBox::typeByte(std::uint8_t byte) {
  takeSelection();
  auto at = static_cast<std::size_t>(cursor_);
  // At the end of the text there is no byte to replace, so overwrite mode inserts as well.
  if (overwrite_ && cursor_ < size()) {
    text_[at] = static_cast<char>(byte);
  } else {
    text_.insert(at, 1, static_cast<char>(byte));
  }
  ++cursor_;
  keepCursorInView();
  changed();
}

void TextBox::backspace() {
  // The selection must be tried first: selectAll leaves the cursor at 0, and testing that first
  // would keep the selected text.
  if (takeSelection() || cursor_ == 0) return;
  --cursor_;
  text_.erase(static_cast<std::size_t>(cursor_), 1);
  keepCursorInView();
  changed();
}

void TextBox::deleteForward() {
  if (takeSelection() || cursor_ >= size()) return;
  text_.erase(static_cast<std::size_t>(cursor_), 1);
  keepCursorInView();
  changed();
}

void TextBox::moveLeft() { setCursor(cursor_ - 1); }
void TextBox::moveRight() { setCursor(cursor_ + 1); }
void TextBox::moveHome() { setCursor(0); }
void TextBox::moveEnd() { setCursor(size()); }

void TextBox::toggleOverwrite() {
  overwrite_ = !overwrite_;
  changed();
}

int TextBox::size() const { return static_cast<int>(text_.size()); }

// The cursor needs a cell of its own, also after the last byte.
void TextBox::keepCursorInView() {
  int width = std::max(1, textArea(*this).width);
  if (cursor_ < scroll_) scroll_ = cursor_;
  // With width 10 and scroll 0, a cursor at 12 gives scroll 12 - 9 = 3, which puts the cursor in
  // the last cell.
  if (cursor_ - scroll_ > width - 1) scroll_ = cursor_ - (width - 1);
  // After deleting, show as much text as fits rather than blank cells.
  int fullest = std::max(0, size() - (width - 1));
  // Cannot push the cursor out of view, since it is at most size(). With width 10 and 11 bytes
  // left, a scroll of 3 drops to 2.
  if (scroll_ > fullest) scroll_ = fullest;
}

void TextBox::keyPressed(const KeyEvent& key) {
  switch (key.key) {
    case Key::Char: {
      if (key.ch < 32) return;
      std::optional<std::uint8_t> byte = unicodeToCp850(key.ch);
      // The PC's glyphs for control codes are shown, but typing one must not
      // act as the key of its code (the note glyph would be Enter).
      if (!byte || *byte < 32 || *byte == 127) {
        form().desktop().bell();
        return;
      }
      pressKey(*byte);
      return;
    }
    case Key::Enter:
      pressKey(CarriageReturn);
      return;
    case Key::Backspace:
      pressKey(KeyBackspace);
      return;
    case Key::Delete:
      deleteForward();
      return;
    case Key::Left:
      moveLeft();
      return;
    case Key::Right:
      moveRight();
      return;
    case Key::Home:
      moveHome();
      return;
    case Key::End:
      moveEnd();
      return;
    case Key::Insert:
      toggleOverwrite();
      return;
    default:
      return;
  }
}

void TextBox::clicked(int row, int col) {
  const Rect area = textArea(*this);
  // With scroll 3 and the area starting at column 20, a click in column 24 means byte 7. Clicks on
  // the border are ignored.
  if (area.contains(row, col)) clickAt(scroll() + col - area.left);
}

void TextBox::textPasted(std::u32string_view line) {
  bool refused = false;
  for (char32_t ch : line) {
    std::optional<std::uint8_t> byte = unicodeToCp850(ch);
    if (!byte || *byte < 32 || *byte == 127) {
      refused = true;
      continue;
    }
    // The first accepted character replaces a selection; a paste with none leaves it as it was.
    typeByte(*byte);
  }
  if (refused) form().desktop().bell();
}

void TextBox::lineBreakPasted() { pressKey(CarriageReturn); }

// The key of a character code, after KeyPress had its say.
void TextBox::pressKey(int code) {
  raiseKeyPress(code);
  // Tested after KeyPress, so a code of 0 cancels the key. Enter never changes the text.
  if (code == 0 || code == CarriageReturn) return;
  if (code == KeyBackspace) {
    backspace();
  } else if (code >= 32 && code <= 255) {
    typeByte(static_cast<std::uint8_t>(code));
  }
}

}  // namespace varnello
