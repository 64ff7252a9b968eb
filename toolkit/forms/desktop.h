#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/forms/form.h"
#include "toolkit/forms/input_event.h"
#include "toolkit/forms/message_box.h"

namespace varnello {

class Screen;

// The program's screen: its windows, the modal state, the message boxes and
// the event loop that delivers one event at a time to the visible window.
class Desktop {
 public:
  explicit Desktop(Screen& screen);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Creates a window, hidden.
  Form& createForm(std::string name, Rect rect);
  const std::vector<std::unique_ptr<Form>>& forms() const { return forms_; }
  Form* visibleForm() const;
  Form* modalForm() const { return modal_; }

  // Shows the window modally and delivers events until it is hidden or the
  // program ends.
  void showModal(Form& form);
  // Delivers events until the program ends or input runs out.
  void run();
  void endProgram(int exitCode = 0);
  bool ended() const { return ended_; }
  int exitCode() const { return exitCode_; }

  // A modal message box as a nested event loop; returns the button's result.
  int messageBox(const std::string& text, int style, const std::string& title);
  const MessageBox* openMessageBox() const { return box_.get(); }

  // A line shown over the window while a long command runs (the window
  // handles no input meanwhile); std::nullopt removes it.
  void setProgress(std::optional<std::string> text);
  const std::optional<std::string>& progress() const { return progress_; }
  // While the progress line is up: whether the user has asked to stop the
  // command since the last look (Esc, or a click on the line). Other input
  // that came in meanwhile is dropped; the end of input ends the program
  // (EndRequested).
  bool progressStopAsked();

  // The terminal bell.
  void bell();
  // Throws EndRequested when the program has been asked to end while a long
  // command runs; the event loop ends the program when it gets it.
  void stopIfEndRequested();
  // Paints the screen and hands it to the back end if anything changed.
  void refresh();
  void markChanged() { changed_ = true; }

  // Handles one event as the visible window or the open message box would.
  // Errors that escape every trap are shown in a box titled "ERROR".
  void dispatch(const InputEvent& event);

  Screen& screen() const { return screen_; }

  // Used by Form::setVisible.
  void formShown(Form& form);
  void formHidden(Form& form);

 private:
  void handle(const InputEvent& event);
  void handleBoxInput(const InputEvent& event);
  void handleMouse(Form& form, const MouseEvent& mouse);
  void handlePaste(Form& form, std::u32string_view text);
  bool deliverNext();

  Screen& screen_;
  std::vector<std::unique_ptr<Form>> forms_;
  Form* modal_ = nullptr;
  std::unique_ptr<MessageBox> box_;
  std::optional<std::string> progress_;
  bool progressPressed_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
  bool changed_ = true;
  // Where the left button went down: a control of the visible window, or a
  // button (by index) of the open message box.
  Control* pressed_ = nullptr;
  int boxPressed_ = -1;
};

// A long command given up because the program is to end (a signal). No
// command traps it: it is no error of the command's, and nothing is reported.
struct EndRequested {
  int signal = 0;
};

// The exit status of a program ended by a signal: 128 plus its number.
constexpr int exitStatusOfSignal(int signal) { return signal == 0 ? 0 : 128 + signal; }

// Input ran out while a message box waited for an answer (headless tests: a
// box the script did not expect).
class InputExhausted : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace varnello
