#pragma once

#include <optional>

#include "toolkit/forms/input_event.h"
#include "toolkit/forms/message_box.h"

namespace varnello {

class Desktop;

// What the desktop needs of the outside world: input, a way to show itself,
// the bell. The back ends (terminal, headless) provide it; the model knows
// nothing of how it is drawn.
class Screen {
 public:
  virtual ~Screen() = default;
  // The next input event, waiting for it; std::nullopt once input has ended.
  virtual std::optional<InputEvent> nextEvent() = 0;
  // An event that has come in already, without waiting: what the user does
  // while a long command runs.
  virtual std::optional<InputEvent> pollEvent() { return std::nullopt; }
  // Shows the desktop as it is now.
  virtual void show(const Desktop& desktop) = 0;
  virtual void bell() = 0;
  // The signal of a request to end the program that has come in, asked while
  // a long command keeps the program from reading events. The next event is
  // then the end.
  virtual std::optional<int> endRequested() { return std::nullopt; }
  // The answer a test script gives to a message box, or std::nullopt to take
  // the answer from input.
  virtual std::optional<int> scriptedAnswer(const MessageBox&) { return std::nullopt; }
};

}  // namespace varnello
