#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/backends/backend.h"
#include "toolkit/forms/control.h"

namespace varnello {

class FileListBox;

// The back end of the tests: input from a queue, the screen kept as a grid,
// message boxes answered from a script.
class HeadlessBackend : public Backend {
 public:
  // Input, queued in order.
  void key(Key key, bool alt = false);
  void alt(char letter);
  // Each character of the UTF-8 text as a typed key.
  void type(std::string_view utf8);
  // A paste of the UTF-8 text, as the terminal's decoder gives it: line
  // breaks as '\n', no other control character.
  void paste(std::string_view utf8);
  // A press and a release on the cell.
  void clickCell(int row, int col);
  // The two halves of a click, for one that is dragged away.
  void press(int row, int col);
  void release(int row, int col);
  // A left click on the control's first cell (a command button's middle row).
  void click(const Control& control);
  // A left click on the row of entry `index` as the list now shows it.
  void clickEntry(const FileListBox& list, int index);
  void wheel(int row, int col, bool up);
  void quit(int signal = 15);
  bool inputPending() const { return !queue_.empty(); }
  // Input that comes in while a long command runs: seen only by pollEvent,
  // in order, so that a test decides when during the command it arrives.
  void whileBusy(InputEvent event) { busy_.push_back(event); }
  bool busyInputPending() const { return !busy_.empty(); }

  // The message boxes the test expects, in order. A box whose title differs,
  // or a box with no entry left, fails the test (InputExhausted is thrown).
  // With `answer` std::nullopt the box takes its answer from queued input.
  void expectBox(std::string title, std::optional<int> answer);
  bool allBoxesShown() const { return script_.empty(); }

  struct ShownBox {
    std::string text;
    std::string title;
    int style;
  };
  const std::vector<ShownBox>& boxesShown() const { return shown_; }

  // The last frame presented.
  const CellGrid& screen() const { return screen_; }
  std::string row(int r) const { return screen_.rowText(r); }
  int framesPresented() const { return frames_; }
  int bells() const { return bells_; }

  std::optional<InputEvent> nextEvent() override;
  std::optional<InputEvent> pollEvent() override;
  void present(const CellGrid& grid) override;
  void bell() override { ++bells_; }
  std::optional<int> scriptedAnswer(const MessageBox& box) override;

 private:
  struct Expected {
    std::string title;
    std::optional<int> answer;
  };
  std::deque<InputEvent> queue_;
  std::deque<InputEvent> busy_;
  std::deque<Expected> script_;
  std::vector<ShownBox> shown_;
  CellGrid screen_;
  int frames_ = 0;
  int bells_ = 0;
};

}  // namespace varnello
