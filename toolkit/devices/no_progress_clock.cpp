#include "toolkit/devices/no_progress_clock.h"

#include <algorithm>

namespace varnello {

std::chrono::milliseconds NoProgressClock::nextWait(std::chrono::milliseconds tick) const {
  const auto left = limit_ - (now_() - last_);
  if (left <= Clock::duration::zero()) return std::chrono::milliseconds::zero();
  return std::min(tick, std::chrono::ceil<std::chrono::milliseconds>(left));
}

void NoProgressClock::pause(const std::function<void()>& hook) {
  if (!hook) return;
  const auto start = now_();
  // Also when the hook throws: the clock may be asked again after a stop.
  struct Resume {
    NoProgressClock& clock;
    Clock::time_point start;
    ~Resume() { clock.last_ += clock.now_() - start; }
  } resume{*this, start};
  hook();
}

}  // namespace varnello
