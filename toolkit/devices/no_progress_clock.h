#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace varnello {

// How long a printer has taken nothing, as a DOS printer port times it. The
// time the target's wait hook takes (a question on the screen while the user
// decides) is the user's, not the printer's, and does not count.
class NoProgressClock {
 public:
  using Clock = std::chrono::steady_clock;
  using ReadClock = std::function<Clock::time_point()>;

  explicit NoProgressClock(std::chrono::milliseconds limit, ReadClock now = Clock::now)
      : limit_(limit), now_(std::move(now)), last_(now_()) {}

  // The printer took something: the wait starts again.
  void progressed() { last_ = now_(); }
  bool expired() const { return now_() - last_ >= limit_; }
  // The next wait of a polling loop: `tick`, or less when the limit comes first.
  std::chrono::milliseconds nextWait(std::chrono::milliseconds tick) const;
  // Calls the hook, if any; the time it takes is added to the limit.
  void pause(const std::function<void()>& hook);

 private:
  std::chrono::milliseconds limit_;
  ReadClock now_;
  Clock::time_point last_;
};

}  // namespace varnello
