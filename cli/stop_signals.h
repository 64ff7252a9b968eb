#pragma once

#include <csignal>

namespace varnello {

// Thrown by StopSignals::check once a signal to end has come.
struct StopRequested {
  int signal;
};

// While it lives, SIGINT, SIGTERM and SIGHUP do not end the process at once:
// they are noted, and the next check() throws StopRequested, so that a print
// is dropped as the screen drops it (nothing more sent, what was sent stays
// sent) and the process ends with 128 + the signal's number. One ignored
// when the process started stays ignored. A read that
// waits is interrupted by the signal (no restart), so the check comes soon.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  void check() const;
  // The signal that came, or 0.
  static int received();
};

}  // namespace varnello
