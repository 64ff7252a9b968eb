/*
 * Sounds tones through the kernel on a Linux virtual console and through a bell callback on other
 * terminals. The choice is made once, when the speaker is created.
 */
#include "toolkit/devices/console_speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace varnello {

namespace {

constexpr double TimerHz = 1193180.0;

// The kernel sounds the tone and stops it by itself: nothing here waits.
class ConsoleSpeaker : public Speaker {
 public:
  ConsoleSpeaker(int fd, std::function<void()> bell) : fd_(fd), bell_(std::move(bell)) {}
  void tone(double hz, double ticks) override {
    // Written as negations so that NaN is turned away along with zero and negative values.
    if (!(hz > 0) || !(ticks > 0)) return;
    if (::ioctl(fd_, KDMKTONE, consoleToneArgument(hz, ticks)) != 0) bell_();
  }

 private:
  // Borrowed: it is not closed here and must stay open as long as the speaker is used.
  int fd_;
  std::function<void()> bell_;
};

class BellSpeaker : public Speaker {
 public:
  explicit BellSpeaker(std::function<void()> bell) : bell_(std::move(bell)) {}
  void tone(double, double) override { bell_(); }

 private:
  std::function<void()> bell_;
};

bool isVirtualConsole(int fd) {
  int mode = 0;
  return ::isatty(fd) == 1 && ::ioctl(fd, KDGETMODE, &mode) == 0;
}

}  // namespace

unsigned long consoleToneArgument(double hz, double ticks) {
  // The clamps keep each value within its 16 bits, and a length of 0 would turn the sound off. 440
  // Hz gives divisor 2712.
  const double ms = std::clamp(std::round(ticks / TicksPerSecond * 1000.0), 1.0, 65535.0);
  const double divisor = std::clamp(std::round(TimerHz / hz), 1.0, 65535.0);
  return (static_cast<unsigned long>(ms) << 16) | static_cast<unsigned long>(divisor);
}

std::unique_ptr<Speaker> makeConsoleSpeaker(int fd, std::function<void()> bell) {
  if (isVirtualConsole(fd)) return std::make_unique<ConsoleSpeaker>(fd, std::move(bell));
  return std::make_unique<BellSpeaker>(std::move(bell));
}

std::unique_ptr<Speaker> makeConsoleSpeaker(std::function<void()> bell) {
  return makeConsoleSpeaker(STDOUT_FILENO, std::move(bell));
}

}  // namespace varnello
