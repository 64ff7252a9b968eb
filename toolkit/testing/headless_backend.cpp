/*
 * Drives the desktop without a terminal: input is queued in advance, and frames and message boxes
 * are recorded. The input helpers append to queue_, which nextEvent empties in order, while
 * pollEvent reads the separate busy_ queue. Message boxes are checked one by one against the
 * entries expectBox added.
 */
#include "toolkit/testing/headless_backend.h"

#include "toolkit/core/utf8.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/forms/file_list_box.h"
#include "toolkit/forms/geometry.h"

namespace varnello {

void HeadlessBackend::key(Key k, bool alt) { queue_.push_back(KeyEvent{k, 0, alt}); }

void HeadlessBackend::alt(char letter) {
  // Going through unsigned char keeps a letter above 127 from being sign-extended into a huge
  // character code where char is signed.
  queue_.push_back(
      KeyEvent{Key::Char, static_cast<char32_t>(static_cast<unsigned char>(letter)), true});
}

void HeadlessBackend::paste(std::string_view utf8) {
  PasteEvent event;
  // decodeUtf8 advances i itself. Unlike type, a line break stays in the text here and does not
  // become an Enter key.
  for (std::size_t i = 0; i < utf8.size();) event.text += decodeUtf8(utf8, i);
  queue_.push_back(std::move(event));
}

void HeadlessBackend::type(std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t ch = decodeUtf8(utf8, i);
    switch (ch) {
      case U'\r':
      case U'\n':
        queue_.push_back(KeyEvent{Key::Enter, 0, false});
        break;
      case U'\t':
        queue_.push_back(KeyEvent{Key::Tab, 0, false});
        break;
      case U'\b':
        queue_.push_back(KeyEvent{Key::Backspace, 0, false});
        break;
      case U'\x1b':
        queue_.push_back(KeyEvent{Key::Escape, 0, false});
        break;
      default:
        queue_.push_back(KeyEvent{Key::Char, ch, false});
        break;
    }
  }
}

void HeadlessBackend::clickCell(int row, int col) {
  press(row, col);
  release(row, col);
}

void HeadlessBackend::press(int row, int col) {
  queue_.push_back(MouseEvent{MouseAction::LeftPress, row, col});
}

void HeadlessBackend::release(int row, int col) {
  queue_.push_back(MouseEvent{MouseAction::LeftRelease, row, col});
}

void HeadlessBackend::click(const Control& control) {
  // The cell is worked out when the click is queued, not when it is read, so a control moved in
  // between is missed.
  Rect cells = screenRect(control);
  // A three-row command button shows its caption on the middle row.
  if (control.kind() == ControlKind::CommandButton) {
    clickCell(cells.top + cells.height / 2, cells.left + cells.width / 2);
  } else {
    clickCell(cells.top, cells.left);
  }
}

void HeadlessBackend::clickEntry(const FileListBox& list, int index) {
  Rect area = listArea(list);
  // Nothing is scrolled, so the entry must be in view: with topIndex 5, index 7 is the third row.
  clickCell(area.top + index - list.topIndex(), area.left);
}

void HeadlessBackend::wheel(int row, int col, bool up) {
  queue_.push_back(MouseEvent{up ? MouseAction::WheelUp : MouseAction::WheelDown, row, col});
}

void HeadlessBackend::quit(int signal) { queue_.push_back(QuitEvent{signal}); }

void HeadlessBackend::expectBox(std::string title, std::optional<int> answer) {
  script_.push_back(Expected{std::move(title), answer});
}

std::optional<InputEvent> HeadlessBackend::nextEvent() {
  // An empty queue reads as the end of input, whereas in pollEvent it means only that nothing has
  // come in.
  if (queue_.empty()) return std::nullopt;
  InputEvent event = queue_.front();
  queue_.pop_front();
  return event;
}

std::optional<InputEvent> HeadlessBackend::pollEvent() {
  if (busy_.empty()) return std::nullopt;
  InputEvent event = busy_.front();
  busy_.pop_front();
  return event;
}

void HeadlessBackend::present(const CellGrid& grid) {
  screen_ = grid;
  ++frames_;
}

std::optional<int> HeadlessBackend::scriptedAnswer(const MessageBox& box) {
  // Recorded before the check, so a box that then throws is in shown_ too.
  shown_.push_back(ShownBox{box.text, box.title, box.style});
  if (script_.empty() || script_.front().title != box.title) {
    throw InputExhausted("unexpected message box \"" + box.title + "\": " + box.text);
  }
  // Copied out before pop_front destroys the entry. An expected box without an answer returns
  // std::nullopt, which leaves the choice to queued input.
  std::optional<int> answer = script_.front().answer;
  script_.pop_front();
  return answer;
}

}  // namespace varnello
