/*
 * Checks how a tone's pitch and length are packed into one number, that a speaker given a pipe
 * instead of a console calls its bell function, and that the recording speaker keeps tones in
 * order.
 */
#include "toolkit/devices/console_speaker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "toolkit/testing/recording_speaker.h"

namespace varnello {
namespace {

struct ToneCase {
  double hz;
  double ticks;
  unsigned long ms;
  unsigned long divisor;
};

// Ticks come 18.2 a second: 0.9 / 18.2 s is 49.45 ms, rounded to 49. The divisor is the PC timer's
// 1193180 Hz over the pitch: 1193180 / 600 = 1988.6, so 1989. Each must fit in 16 bits, so 100000
// ticks stop at 65535.
const ToneCase toneCases[] = {
    {600, 0.9, 49, 1989},  // the warning tone
    {200, 1, 55, 5966},    // the printer trap's tone
    {1000, 18.2, 1000, 1193},
    {10, 1, 55, 65535},  // below what the timer can divide down to
    {600, 100000, 65535, 1989},
    {600, 0.001, 1, 1989},  // never 0, which would stop the tone instead
};

TEST(ConsoleSpeaker, ToneArgumentCarriesLengthAndDivisor) {
  for (const ToneCase& c : toneCases) {
    const unsigned long argument = consoleToneArgument(c.hz, c.ticks);
    EXPECT_EQ(argument >> 16, c.ms) << c.hz << " Hz, " << c.ticks << " ticks";
    EXPECT_EQ(argument & 0xFFFF, c.divisor) << c.hz << " Hz, " << c.ticks << " ticks";
  }
}

TEST(ConsoleSpeaker, AwayFromAVirtualConsoleEveryToneIsTheBell) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  int bells = 0;
  auto speaker = makeConsoleSpeaker(fds[1], [&] { ++bells; });
  speaker->tone(600, 0.9);
  speaker->tone(200, 1);
  EXPECT_EQ(bells, 2);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(RecordingSpeaker, KeepsTheTonesInOrder) {
  RecordingSpeaker speaker;
  speaker.tone(600, 0.9);
  speaker.tone(200, 1);
  EXPECT_EQ(speaker.tones, (std::vector<RecordingSpeaker::Tone>{{600, 0.9}, {200, 1}}));
}

}  // namespace
}  // namespace varnello
