#include "toolkit/forms/desktop.h"

#include <algorithm>
#include <utility>

#include "toolkit/core/control_codes.h"
#include "toolkit/core/cp850.h"
#include "toolkit/core/error.h"
#include "toolkit/forms/check_box.h"
#include "toolkit/forms/command_button.h"
#include "toolkit/forms/file_list_box.h"
#include "toolkit/forms/geometry.h"
#include "toolkit/forms/option_button.h"
#include "toolkit/forms/screen.h"
#include "toolkit/forms/text_box.h"

namespace varnello {

namespace {

constexpr int WheelStep = 3;
constexpr int KeyBackspace = 8;

char upperAscii(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return static_cast<char>(ch - U'a' + U'A');
  if (ch < 0x80) return static_cast<char>(ch);
  return 0;
}

// A key with a character code goes through KeyPress first; the code the
// handler leaves is what the key does.
void pressKey(TextBox& box, int code) {
  box.raiseKeyPress(code);
  if (code == 0 || code == CarriageReturn) return;
  if (code == KeyBackspace) {
    box.backspace();
  } else if (code >= 32 && code <= 255) {
    box.typeByte(static_cast<std::uint8_t>(code));
  }
}

void keyInTextBox(Desktop& desktop, TextBox& box, const KeyEvent& key) {
  switch (key.key) {
    case Key::Char: {
      if (key.ch < 32) return;
      std::optional<std::uint8_t> byte = unicodeToCp850(key.ch);
      // The PC's glyphs for control codes are shown, but typing one must not
      // act as the key of its code (the note glyph would be Enter).
      if (!byte || *byte < 32 || *byte == 127) {
        desktop.bell();
        return;
      }
      pressKey(box, *byte);
      return;
    }
    case Key::Enter:
      pressKey(box, CarriageReturn);
      return;
    case Key::Backspace:
      pressKey(box, KeyBackspace);
      return;
    case Key::Delete:
      box.deleteForward();
      return;
    case Key::Left:
      box.moveLeft();
      return;
    case Key::Right:
      box.moveRight();
      return;
    case Key::Home:
      box.moveHome();
      return;
    case Key::End:
      box.moveEnd();
      return;
    case Key::Insert:
      box.toggleOverwrite();
      return;
    default:
      return;
  }
}

void keyInFileList(FileListBox& list, const KeyEvent& key) {
  int last = static_cast<int>(list.entries().size()) - 1;
  if (last < 0) return;
  int current = list.selectedIndex();
  int target = current;
  switch (key.key) {
    case Key::Up:
      target = current < 0 ? 0 : current - 1;
      break;
    case Key::Down:
      target = current + 1;
      break;
    case Key::PageUp:
      target = current < 0 ? 0 : current - list.visibleRows();
      break;
    case Key::PageDown:
      target = std::max(current, 0) + list.visibleRows();
      break;
    case Key::Home:
      target = 0;
      break;
    case Key::End:
      target = last;
      break;
    default:
      return;
  }
  target = std::clamp(target, 0, last);
  if (target != current) list.choose(target);
}

// The scroll bar acts on the press: its arrows scroll by one entry, the track
// above or below the thumb by a page; the highlight stays. False when the
// press is not on the bar.
bool pressOnScrollBar(FileListBox& list, const MouseEvent& mouse) {
  std::optional<ScrollBar> bar = scrollBarOf(list);
  if (!bar || mouse.col != bar->col || mouse.row < bar->upRow || mouse.row > bar->downRow)
    return false;
  int page = listArea(list).height;
  if (mouse.row == bar->upRow)
    list.scrollBy(-1);
  else if (mouse.row == bar->downRow)
    list.scrollBy(1);
  else if (mouse.row < bar->thumbRow)
    list.scrollBy(-page);
  else if (mouse.row > bar->thumbRow)
    list.scrollBy(page);
  return true;
}

void clickInFileList(FileListBox& list, const MouseEvent& mouse) {
  Rect area = listArea(list);
  if (!area.contains(mouse.row, mouse.col)) return;
  int index = list.topIndex() + mouse.row - area.top;
  if (index < static_cast<int>(list.entries().size())) list.choose(index);
}

// The next (or previous) usable option of the group, wrapping around.
OptionButton* neighbour(OptionButton& option, bool backwards) {
  std::vector<OptionButton*> group = option.group();
  auto n = static_cast<int>(group.size());
  int at = static_cast<int>(std::find(group.begin(), group.end(), &option) - group.begin());
  for (int step = 1; step < n; ++step) {
    int i = backwards ? (at - step + n) % n : (at + step) % n;
    OptionButton* candidate = group[static_cast<std::size_t>(i)];
    if (candidate->usable()) return candidate;
  }
  return nullptr;
}

void focusIfPossible(Form& form, Control& control) {
  if (control.canTakeFocus()) form.moveFocus(control);
}

}  // namespace

Desktop::Desktop(Screen& screen) : screen_(screen) {}
Desktop::~Desktop() = default;

Form& Desktop::createForm(std::string name, Rect rect) {
  forms_.push_back(std::make_unique<Form>(*this, std::move(name), rect));
  return *forms_.back();
}

Form* Desktop::visibleForm() const {
  if (modal_ != nullptr && modal_->visible()) return modal_;
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    if ((*it)->visible()) return it->get();
  }
  return nullptr;
}

void Desktop::showModal(Form& form) {
  form.setVisible(true);
  modal_ = &form;
  while (!ended_ && form.visible() && modal_ == &form) {
    if (!deliverNext()) break;
  }
}

void Desktop::run() {
  while (!ended_ && deliverNext()) {
  }
}

void Desktop::endProgram(int exitCode) {
  ended_ = true;
  exitCode_ = exitCode;
}

bool Desktop::deliverNext() {
  refresh();
  std::optional<InputEvent> event = screen_.nextEvent();
  if (!event) return false;
  dispatch(*event);
  return true;
}

int Desktop::messageBox(const std::string& text, int style, const std::string& title) {
  box_ = std::make_unique<MessageBox>(text, style, title);
  // A press made before the box came up is no click on it, nor, after it,
  // on the window.
  pressed_ = nullptr;
  boxPressed_ = -1;
  markChanged();
  Form* form = visibleForm();
  Control* savedFocus = form != nullptr ? form->focused() : nullptr;
  // Whatever way the box ends, the window below gets its screen and focus back.
  struct Closer {
    Desktop& desktop;
    Form* form;
    Control* savedFocus;
    ~Closer() {
      desktop.box_.reset();
      desktop.pressed_ = nullptr;
      desktop.markChanged();
      if (form == nullptr || !form->visible()) return;
      if (savedFocus != nullptr && savedFocus->canTakeFocus()) {
        form->moveFocus(*savedFocus);
      } else {
        form->settleFocus();
      }
    }
  } closer{*this, form, savedFocus};

  if (std::optional<int> answer = screen_.scriptedAnswer(*box_)) return *answer;
  if (ended_) return box_->cancelResult();
  while (box_->result == 0) {
    refresh();
    std::optional<InputEvent> event = screen_.nextEvent();
    if (!event) throw InputExhausted("input ended while a message box was up: " + title);
    handleBoxInput(*event);
  }
  return box_->result;
}

void Desktop::handleBoxInput(const InputEvent& event) {
  MessageBox& box = *box_;
  auto count = static_cast<int>(box.buttons.size());
  auto press = [&](int index) {
    box.focusedButton = index;
    box.result = box.buttons[static_cast<std::size_t>(index)].result;
    markChanged();
  };
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    switch (key->key) {
      case Key::Enter:
        press(box.focusedButton);
        return;
      case Key::Escape:
        box.result = box.cancelResult();
        return;
      case Key::Tab:
      case Key::Right:
        box.focusedButton = (box.focusedButton + 1) % count;
        markChanged();
        return;
      case Key::BackTab:
      case Key::Left:
        box.focusedButton = (box.focusedButton + count - 1) % count;
        markChanged();
        return;
      case Key::Char: {
        if (key->ch == U' ' && !key->alt) {
          press(box.focusedButton);
          return;
        }
        char letter = upperAscii(key->ch);
        if (letter == 0) return;
        for (int i = 0; i < count; ++i) {
          const std::string& caption = box.buttons[static_cast<std::size_t>(i)].caption;
          // Marked letters answer with or without Alt; the first letter of an
          // unmarked caption ("OK") answers to Alt only.
          char marked = accessKeyOf(caption);
          char first = caption.empty() ? 0 : upperAscii(static_cast<unsigned char>(caption[0]));
          if (letter == marked || (key->alt && marked == 0 && letter == first)) {
            press(i);
            return;
          }
        }
        return;
      }
      default:
        return;
    }
  }
  if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
    MessageBoxLayout layout = layoutMessageBox(box);
    int under = -1;
    for (int i = 0; i < count; ++i) {
      if (layout.buttons[static_cast<std::size_t>(i)].contains(mouse->row, mouse->col)) under = i;
    }
    // A button is pressed by a release over the button the press went down on.
    if (mouse->action == MouseAction::LeftPress) {
      boxPressed_ = under;
    } else if (mouse->action == MouseAction::LeftRelease) {
      int pressed = std::exchange(boxPressed_, -1);
      if (under >= 0 && under == pressed) press(under);
    }
    return;
  }
  if (const auto* quit = std::get_if<QuitEvent>(&event)) {
    endProgram(exitStatusOfSignal(quit->signal));
    box.result = box.cancelResult();
  }
}

void Desktop::setProgress(std::optional<std::string> text) {
  progress_ = std::move(text);
  markChanged();
  // A long command waits for no input, so the line must go out now.
  refresh();
}

void Desktop::bell() { screen_.bell(); }

void Desktop::stopIfEndRequested() {
  if (std::optional<int> signal = screen_.endRequested()) throw EndRequested{*signal};
}

void Desktop::refresh() {
  if (!changed_) return;
  changed_ = false;
  screen_.show(*this);
}

void Desktop::dispatch(const InputEvent& event) {
  if (box_ != nullptr) {
    handleBoxInput(event);
    return;
  }
  try {
    handle(event);
  } catch (const Error& error) {
    // A refusal that no command trapped: shown, and the program goes on.
    messageBox("Error " + std::to_string(error.number()), msgbox::OkOnly, "ERROR");
  } catch (const EndRequested& end) {
    endProgram(exitStatusOfSignal(end.signal));
  }
}

void Desktop::handle(const InputEvent& event) {
  if (const auto* quit = std::get_if<QuitEvent>(&event)) {
    endProgram(exitStatusOfSignal(quit->signal));
    return;
  }
  Form* form = visibleForm();
  if (form == nullptr) return;

  if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
    handleMouse(*form, *mouse);
    return;
  }

  const auto& key = std::get<KeyEvent>(event);
  form->settleFocus();
  Control* focused = form->focused();

  if (key.key == Key::Char && key.alt) {
    char letter = upperAscii(key.ch);
    if (letter == 0) return;
    Control* target = nullptr;
    for (const auto& control : form->controls()) {
      if (!control->usable() || control->accessKey() != letter) continue;
      if (target == nullptr || control->tabIndex() < target->tabIndex()) target = control.get();
    }
    if (target == nullptr) return;
    if (auto* button = dynamic_cast<CommandButton*>(target)) {
      button->press();
    } else if (auto* option = dynamic_cast<OptionButton*>(target)) {
      focusIfPossible(*form, *option);
      option->choose();
    } else if (auto* check = dynamic_cast<CheckBox*>(target)) {
      focusIfPossible(*form, *check);
      check->toggle();
    }
    return;
  }
  if (key.key == Key::Tab || key.key == Key::BackTab) {
    form->focusNext(key.key == Key::BackTab);
    return;
  }
  if (focused == nullptr) return;

  bool space = key.key == Key::Char && key.ch == U' ';
  switch (focused->kind()) {
    case ControlKind::TextBox:
      keyInTextBox(*this, *static_cast<TextBox*>(focused), key);
      return;
    case ControlKind::FileListBox:
      keyInFileList(*static_cast<FileListBox*>(focused), key);
      return;
    case ControlKind::CommandButton:
      if (space || key.key == Key::Enter) static_cast<CommandButton*>(focused)->press();
      return;
    case ControlKind::CheckBox:
      if (space) static_cast<CheckBox*>(focused)->toggle();
      return;
    case ControlKind::OptionButton: {
      auto* option = static_cast<OptionButton*>(focused);
      if (space) {
        option->choose();
        return;
      }
      bool back = key.key == Key::Up || key.key == Key::Left;
      bool forward = key.key == Key::Down || key.key == Key::Right;
      if (!back && !forward) return;
      if (OptionButton* next = neighbour(*option, back)) {
        focusIfPossible(*form, *next);
        next->choose();
      }
      return;
    }
    default:
      return;
  }
}

// A click is a press and a release on the same usable control, so that a
// press can be taken back by releasing elsewhere. The wheel and the file
// list's scroll bar act at once.
void Desktop::handleMouse(Form& form, const MouseEvent& mouse) {
  Control* control = controlAt(form, mouse.row, mouse.col);
  switch (mouse.action) {
    case MouseAction::WheelUp:
    case MouseAction::WheelDown:
      if (auto* list = dynamic_cast<FileListBox*>(control)) {
        list->scrollBy(mouse.action == MouseAction::WheelUp ? -WheelStep : WheelStep);
      }
      return;
    case MouseAction::LeftPress:
      pressed_ = nullptr;
      if (control == nullptr || !control->usable()) return;
      if (auto* list = dynamic_cast<FileListBox*>(control);
          list && pressOnScrollBar(*list, mouse)) {
        focusIfPossible(form, *list);
        return;
      }
      pressed_ = control;
      return;
    case MouseAction::LeftRelease:
      break;
  }
  Control* pressed = std::exchange(pressed_, nullptr);
  if (control == nullptr || control != pressed || !control->usable()) return;
  if (&control->form() != &form) return;
  focusIfPossible(form, *control);
  switch (control->kind()) {
    case ControlKind::OptionButton:
      static_cast<OptionButton*>(control)->choose();
      break;
    case ControlKind::CheckBox:
      static_cast<CheckBox*>(control)->toggle();
      break;
    case ControlKind::CommandButton:
      static_cast<CommandButton*>(control)->press();
      break;
    case ControlKind::TextBox: {
      auto* box = static_cast<TextBox*>(control);
      Rect area = textArea(*box);
      if (area.contains(mouse.row, mouse.col)) box->clickAt(box->scroll() + mouse.col - area.left);
      break;
    }
    case ControlKind::FileListBox:
      clickInFileList(*static_cast<FileListBox*>(control), mouse);
      break;
    default:
      break;
  }
}

void Desktop::formShown(Form& form) {
  form.settleFocus();
  markChanged();
}

void Desktop::formHidden(Form& form) {
  // Hiding the modal window ends its modal state at once.
  if (modal_ == &form) modal_ = nullptr;
  markChanged();
}

}  // namespace varnello
