#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace varnello {

using PrintClock = std::function<std::chrono::steady_clock::time_point()>;
// Shows the progress text, or removes it (nullopt). Empty: nothing is shown.
using ProgressLine = std::function<void(const std::optional<std::string>& text)>;
// Asked while the progress line is up: whether the user wants the print
// stopped (on the screen: Esc or a click on the line, then Yes to "Stop
// printing?"). It may take as long as the user does; the printer's
// no-progress time does not run meanwhile. Empty: a print cannot be stopped.
using StopRequest = std::function<bool()>;

// The user stopped the print: the progress line throws it with the copy it
// showed, the label printer passes it on with the copies the printer took
// whole.
struct PrintStopped {
  int copy = 0;
  int copies = 0;
  // "Printing stopped after copy N of M."
  static std::string message(int copy, int copies);
};

// "Printing copy N of M" on a progress line while a long print runs. Nothing is
// shown for a print that ends within half a second; after that the line
// follows the copies, repainted at most ten times a second so that a fast
// printer is not held up by the screen. While the line is up the stop request
// is asked at every step; a yes throws PrintStopped.
class PrintProgress {
 public:
  static constexpr std::chrono::milliseconds ShowAfter{500};
  static constexpr std::chrono::milliseconds RepaintEvery{100};

  PrintProgress(ProgressLine line, PrintClock clock, int copies, StopRequest stop = {});
  // Removes the line if it is still shown.
  ~PrintProgress();
  PrintProgress(const PrintProgress&) = delete;
  PrintProgress& operator=(const PrintProgress&) = delete;

  // Copy `copy` (1..copies) is being sent.
  void at(int copy) {
    copy_ = copy;
    // With no line, and none shown, there is nothing to ask or paint.
    if (line_ || lastShown_) follow(copy);
  }
  // The print goes on with the same copy (the printer keeps it waiting): the
  // line still comes up on time, and a stop can still be asked for.
  void tick();
  // Every copy has gone out and the print waits for the printer to finish
  // the job (a CUPS queue, a command, a network printer draining): the line
  // says so from the next repaint on.
  void waitForPrinter();
  // Whether the printer is busy with another job and has not taken this
  // one yet: while it is, the line says so (and a stop can be asked for as
  // ever); once it takes the job, the line goes back to the copies.
  void printerBusy(bool busy);
  // Removes the line; the print has ended or failed.
  void finish();

  static std::string text(int copy, int copies);
  static std::string waitingText(int copies);
  static std::string busyText();

 private:
  void follow(int copy);

  ProgressLine line_;
  PrintClock clock_;
  StopRequest stop_;
  int copies_;
  std::chrono::steady_clock::time_point start_;
  std::optional<std::chrono::steady_clock::time_point> lastShown_;
  int shownCopy_ = 0;
  int copy_ = 0;
  bool waiting_ = false;
  bool busy_ = false;
};

}  // namespace varnello
