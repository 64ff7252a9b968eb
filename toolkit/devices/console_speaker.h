#pragma once

#include <functional>
#include <memory>

#include "toolkit/devices/speaker.h"

namespace varnello {

// The KDMKTONE argument for a tone: the length in milliseconds in the high
// 16 bits, the PC timer's divisor for the frequency in the low 16 bits.
unsigned long consoleToneArgument(double hz, double ticks);

// As makeConsoleSpeaker, for the terminal on `fd`.
std::unique_ptr<Speaker> makeConsoleSpeaker(int fd, std::function<void()> bell);

}  // namespace varnello
