#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varnello {

// "1200 of 100000 labels, 850 a second, 1:56 left" on one line of a terminal
// while a print runs, drawn again at most ten times a second so that a fast
// printer is not held up; removed when the print ends. A print that ends
// within the first tenth of a second shows nothing.
class ProgressMeter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Writer = std::function<void(std::string_view)>;
  static constexpr std::chrono::milliseconds RedrawEvery{100};

  ProgressMeter(Writer write, Clock clock, long total);
  ~ProgressMeter();
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  // `done` labels have gone out.
  void at(long done);
  // The print goes on without a label done (the printer keeps it waiting):
  // rate and time left are still brought up to date.
  void tick();
  // Whether the printer is busy with another job and has not taken this
  // print yet: while it is, the line says so, from the next drawing on.
  void printerBusy(bool busy) { busy_ = busy; }
  // Removes the line, if one was drawn.
  void finish();

  static std::string text(long done, long total, std::chrono::steady_clock::duration elapsed);
  static std::string busyText(long done, long total);

 private:
  Writer write_;
  Clock clock_;
  long total_;
  long done_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
  bool drawn_ = false;
  bool busy_ = false;
};

}  // namespace varnello
