#pragma once

#include <vector>

#include "toolkit/devices/speaker.h"

namespace varnello {

// The tones asked for, for tests.
class RecordingSpeaker : public Speaker {
 public:
  struct Tone {
    double hz;
    double ticks;
    friend bool operator==(const Tone&, const Tone&) = default;
  };
  void tone(double hz, double ticks) override { tones.push_back({hz, ticks}); }
  std::vector<Tone> tones;
};

}  // namespace varnello
