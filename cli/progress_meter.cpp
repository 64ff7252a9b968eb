/*
 * Keeps one status line up to date on a terminal, through a writer and a clock that the caller
 * hands in. at() stores the count and goes through tick(), which limits the redraws and picks the
 * wording; finish() blanks the line. A new count or busy state therefore shows only at the next
 * tick that is due.
 */
#include "cli/progress_meter.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace varnello {

namespace {

// Carriage return to the start of the line; the erase clears what a longer
// line before left.
constexpr std::string_view LineStart = "\r";
constexpr std::string_view EraseToEnd = "\x1b[K";

std::string clockText(long seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  }
  return text;
}

}  // namespace

// Members are initialised in the order the class declares them, so clock_ must stay ahead of
// start_, and start_ ahead of lastDrawn_.
ProgressMeter::ProgressMeter(Writer write, Clock clock, long total)
    : write_(std::move(write)),
      clock_(std::move(clock)),
      total_(total),
      start_(clock_()),
      lastDrawn_(start_) {}

ProgressMeter::~ProgressMeter() {
  try {
    finish();
  } catch (...) {
    // A failed write must not replace the error that ended the print.
  }
}

std::string ProgressMeter::text(long done, long total,
                                std::chrono::steady_clock::duration elapsed) {
  std::string line = std::to_string(done) + " of " + std::to_string(total) + " labels";
  const double seconds = std::chrono::duration<double>(elapsed).count();
  // Without a label done the rate would be 0 and the time left a division by it.
  if (done <= 0 || seconds <= 0) return line;
  const double rate = static_cast<double>(done) / seconds;
  line.append(", ").append(std::to_string(std::lround(rate))).append(" a second");
  // 300 of 1000 after 2 seconds is 150 a second; 700 / 150 = 4.67 is rounded up to "0:05 left".
  const double left = static_cast<double>(total - done) / rate;
  line += ", " + clockText(std::lround(std::ceil(left))) + " left";
  return line;
}

std::string ProgressMeter::busyText(long done, long total) {
  return std::to_string(done) + " of " + std::to_string(total) +
         " labels; the printer is busy with another job, the print waits";
}

void ProgressMeter::at(long done) {
  done_ = done;
  tick();
}

void ProgressMeter::tick() {
  const auto now = clock_();
  if (now - lastDrawn_ < RedrawEvery) return;
  lastDrawn_ = now;
  drawn_ = true;
  write_(std::string(LineStart) +
         (busy_ ? busyText(done_, total_) : text(done_, total_, now - start_)) +
         std::string(EraseToEnd));
}

void ProgressMeter::finish() {
  // Cleared before the write, so the destructor writes nothing more after an explicit finish().
  if (!drawn_) return;
  drawn_ = false;
  write_(std::string(LineStart) + std::string(EraseToEnd));
}

}  // namespace varnello
