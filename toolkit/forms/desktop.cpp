#include "toolkit/forms/desktop.h"

#include <utility>

#include "toolkit/core/error.h"
#include "toolkit/forms/geometry.h"
#include "toolkit/forms/screen.h"

namespace varnello {

namespace {

// Gives 0 for characters outside ASCII, so callers must rule out 0 before comparing: U'b' becomes
// 'B', U'7' stays '7'.
char upperAscii(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return static_cast<char>(ch - U'a' + U'A');
  if (ch < 0x80) return static_cast<char>(ch);
  return 0;
}

}  // namespace

Desktop::Desktop(Screen& screen) : screen_(screen) {}
Desktop::~Desktop() = default;

Form& Desktop::createForm(std::string name, Rect rect) {
  // Each form has its own allocation, so references handed out earlier stay valid when the vector
  // grows.
  forms_.push_back(std::make_unique<Form>(*this, std::move(name), rect));
  return *forms_.back();
}

// The modal window comes first; otherwise the search runs from the back, so the visible window
// created last wins.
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
  // The conditions are read again after each event, since its handler may have hidden the form or
  // ended the program.
  while (!ended_ && form.visible() && modal_ == &form) {
    if (!deliverNext()) break;
  }
}

void Desktop::run() {
  while (!ended_ && deliverNext()) {
  }
}

// Only sets the state: the loops notice it once the running handler returns, and a later call
// replaces the exit code.
void Desktop::endProgram(int exitCode) {
  ended_ = true;
  exitCode_ = exitCode;
}

bool Desktop::deliverNext() {
  // Painting comes before the wait, so the user sees the effect of the last event while the
  // program is idle.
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
    // Runs on every return and also when running out of input throws. The box goes first, so the
    // window is no longer covered when its focus is restored. The saved control may have become
    // unusable, in which case the form picks another.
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
  // 0 means unanswered, so a button's result must not be 0 or the loop would go on after its
  // press.
  while (box_->result == 0) {
    refresh();
    std::optional<InputEvent> event = screen_.nextEvent();
    if (!event) throw InputExhausted("input ended while a message box was up: " + title);
    handleBoxInput(*event);
  }
  // The result is copied out before closer destroys the box.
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
        // Adding count keeps the operand from going negative: with 3 buttons and the first
        // focused, (0 + 3 - 1) % 3 gives 2, the last one.
        box.focusedButton = (box.focusedButton + count - 1) % count;
        markChanged();
        return;
      case Key::Char: {
        if (key->ch == U' ' && !key->alt) {
          press(box.focusedButton);
          return;
        }
        char letter = upperAscii(key->ch);
        // Without this, a character outside ASCII would match the first button with no marked
        // letter, as both values are 0.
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
      // The test for under >= 0 matters because a press and a release both beside the buttons
      // compare equal at -1.
      if (under >= 0 && under == pressed) press(under);
    }
    return;
  }
  if (const auto* quit = std::get_if<QuitEvent>(&event)) {
    endProgram(exitStatusOfSignal(quit->signal));
    // The box's loop does not look at ended_, so a result is needed to leave it; the outer loops
    // then stop on ended_.
    box.result = box.cancelResult();
  }
}

void Desktop::setProgress(std::optional<std::string> text) {
  // Reset only when a new line comes up: a command that updates its text between the user's press
  // and release must not lose the click.
  if (!progress_) progressPressed_ = false;
  progress_ = std::move(text);
  markChanged();
  // A long command waits for no input, so the line must go out now.
  refresh();
}

bool Desktop::progressStopAsked() {
  if (!progress_) return false;
  bool asked = false;
  // Empties the queue even after a stop was asked, so keys typed during the command do not reach
  // the window later and a quit request behind an Esc is still seen.
  while (std::optional<InputEvent> event = screen_.pollEvent()) {
    if (const auto* quit = std::get_if<QuitEvent>(&*event)) throw EndRequested{quit->signal};
    if (const auto* key = std::get_if<KeyEvent>(&*event)) {
      asked = asked || key->key == Key::Escape;
    } else if (const auto* mouse = std::get_if<MouseEvent>(&*event)) {
      // A click: the press and the release both on the line.
      const bool onLine = progressRect(*progress_).contains(mouse->row, mouse->col);
      if (mouse->action == MouseAction::LeftPress) progressPressed_ = onLine;
      if (mouse->action == MouseAction::LeftRelease) {
        asked = asked || (onLine && progressPressed_);
        progressPressed_ = false;
      }
    }
  }
  return asked;
}

void Desktop::bell() { screen_.bell(); }

void Desktop::stopIfEndRequested() {
  if (std::optional<int> signal = screen_.endRequested()) throw EndRequested{*signal};
}

void Desktop::refresh() {
  if (!changed_) return;
  // Cleared before painting, so a change marked during show() leads to another paint.
  changed_ = false;
  screen_.show(*this);
}

void Desktop::dispatch(const InputEvent& event) {
  if (box_ != nullptr) {
    handleBoxInput(event);
    return;
  }
  // With nested loops the innermost dispatch() catches the error, so a command waiting in
  // showModal() is not broken off by an error in the modal window's handler.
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
  if (const auto* paste = std::get_if<PasteEvent>(&event)) {
    handlePaste(*form, paste->text);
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
    if (target != nullptr) target->accessKeyPressed();
    return;
  }
  if (key.key == Key::Tab || key.key == Key::BackTab) {
    form->focusNext(key.key == Key::BackTab);
    return;
  }
  if (focused != nullptr) focused->keyPressed(key);
}

// A click is a press and a release on the same usable control, so that a
// press can be taken back by releasing elsewhere. The wheel and the file
// list's scroll bar act at once.
void Desktop::handleMouse(Form& form, const MouseEvent& mouse) {
  Control* control = controlAt(form, mouse.row, mouse.col);
  switch (mouse.action) {
    case MouseAction::WheelUp:
    case MouseAction::WheelDown:
      if (control != nullptr) control->wheelTurned(mouse.action == MouseAction::WheelUp);
      return;
    case MouseAction::LeftPress:
      pressed_ = nullptr;
      if (control == nullptr || !control->usable()) return;
      // pressed_ stays null when the press acted at once, so the release that follows raises no
      // click.
      if (control->pressedAt(mouse.row, mouse.col)) {
        control->focusIfPossible();
        return;
      }
      pressed_ = control;
      return;
    case MouseAction::LeftRelease:
      break;
  }
  // Forgotten before any handler runs, so one press gives at most one click, even if clicked()
  // opens a nested loop.
  Control* pressed = std::exchange(pressed_, nullptr);
  // Checked again because the control may have been disabled or hidden since the press.
  if (control == nullptr || control != pressed || !control->usable()) return;
  if (&control->form() != &form) return;
  control->focusIfPossible();
  control->clicked(mouse.row, mouse.col);
}

// Line by line into whatever has the focus when the line comes: a line break
// may move the focus on (the label lines' Enter chain).
void Desktop::handlePaste(Form& form, std::u32string_view text) {
  for (bool first = true;; first = false) {
    const std::size_t end = text.find(U'\n');
    form.settleFocus();
    Control* focused = form.focused();
    if (focused == nullptr) return;
    if (!first) focused->lineBreakPasted();
    form.settleFocus();
    focused = form.focused();
    if (focused == nullptr) return;
    if (end == std::u32string_view::npos) {
      focused->textPasted(text);
      return;
    }
    focused->textPasted(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
}

void Desktop::formShown(Form& form) {
  form.settleFocus();
  markChanged();
}

// Clearing modal_ ends the showModal() loop even if the same handler shows the form again.
void Desktop::formHidden(Form& form) {
  // Hiding the modal window ends its modal state at once.
  if (modal_ == &form) modal_ = nullptr;
  markChanged();
}

}  // namespace varnello
