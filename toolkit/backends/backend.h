#pragma once

#include <optional>

#include "toolkit/forms/input_event.h"
#include "toolkit/forms/message_box.h"
#include "toolkit/paint/cell_grid.h"

namespace varnello {

// Where the screen goes and where input comes from: the terminal, or the
// headless back end of the tests.
class Backend {
 public:
  virtual ~Backend() = default;
  // The next input event, waiting for it; std::nullopt once input has ended.
  virtual std::optional<InputEvent> nextEvent() = 0;
  // Shows a painted frame.
  virtual void present(const CellGrid& grid) = 0;
  virtual void bell() = 0;
  // Whether a request to end the program (a signal) has come in, asked while
  // a long command keeps the program from reading events. The next event is
  // then the end.
  virtual bool endRequested() { return false; }
  // The answer a test script gives to a message box, or std::nullopt to take
  // the answer from input.
  virtual std::optional<int> scriptedAnswer(const MessageBox&) { return std::nullopt; }
};

}  // namespace varnello
