#include "printing/print_progress.h"

#include <algorithm>
#include <utility>

namespace varnello {

PrintProgress::PrintProgress(ProgressLine line, PrintClock clock, int copies, StopRequest stop)
    : line_(std::move(line)),
      clock_(std::move(clock)),
      stop_(std::move(stop)),
      copies_(copies),
      start_(clock_()) {}

PrintProgress::~PrintProgress() {
  try {
    finish();
  } catch (...) {
    // A failed repaint must not replace the error that ended the print.
  }
}

std::string PrintStopped::message(int copy, int copies) {
  return "Printing stopped after copy " + std::to_string(copy) + " of " + std::to_string(copies) +
         ".";
}

std::string PrintProgress::text(int copy, int copies) {
  return "Printing copy " + std::to_string(copy) + " of " + std::to_string(copies);
}

std::string PrintProgress::waitingText(int copies) {
  return "Copy " + std::to_string(copies) + " of " + std::to_string(copies) +
         " sent, the job waits at the printer";
}

std::string PrintProgress::busyText() {
  return "The printer is busy with another job; the print waits";
}

void PrintProgress::printerBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  shownCopy_ = -1;  // repainted in its new words at the next look
}

void PrintProgress::waitForPrinter() {
  if (copy_ == 0) return;
  waiting_ = true;
  shownCopy_ = -1;  // repainted in its new words at the next look
  // Copies go out in batches: the last one has gone too, and a stop now
  // comes after it.
  at(std::max(copy_, copies_));
}

void PrintProgress::tick() {
  // A printer busy with another job may keep the print waiting before its
  // first copy has gone out.
  if (copy_ > 0 || busy_) at(copy_);
}

void PrintProgress::follow(int copy) {
  // The count is the copy the line shows while the user decides.
  if (lastShown_ && stop_ && stop_()) throw PrintStopped{copy_, copies_};
  // Without a line nothing is shown, and the clock need not be read.
  if (!line_) return;
  // Before the line is shown the clock is read on every call, so that a first
  // copy that takes long (many blank lines, a slow printer) still shows it.
  if (lastShown_ && copy == shownCopy_) return;
  const auto now = clock_();
  if (lastShown_ ? now - *lastShown_ < RepaintEvery : now - start_ < ShowAfter) return;
  lastShown_ = now;
  shownCopy_ = copy;
  if (line_)
    line_(busy_ ? busyText() : waiting_ ? waitingText(copies_) : text(copy, copies_));
}

void PrintProgress::finish() {
  copy_ = 0;
  waiting_ = false;
  busy_ = false;
  if (!lastShown_) return;
  lastShown_.reset();
  shownCopy_ = 0;
  if (line_) line_(std::nullopt);
}

}  // namespace varnello
