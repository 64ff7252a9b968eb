#pragma once

#include <functional>
#include <memory>

namespace varnello {

// Clock ticks of the PC timer, 18.2 a second, are the unit of tone lengths.
inline constexpr double TicksPerSecond = 18.2;

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Sounds `hz` for `ticks` clock ticks; never holds the program up longer
  // than the tone.
  virtual void tone(double hz, double ticks) = 0;
};

// A real tone on a Linux virtual console; elsewhere `bell` (the terminal bell).
std::unique_ptr<Speaker> makeConsoleSpeaker(std::function<void()> bell);

}  // namespace varnello
