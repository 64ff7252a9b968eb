#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "mainwin/main_window.h"
#include "mainwin/print_commands.h"
#include "storage/label_buffer.h"
#include "storage/skip_settings.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/speaker.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/testing/headless_backend.h"
#include "toolkit/testing/memory_printer_target.h"
#include "toolkit/testing/recording_speaker.h"

namespace varnello {
namespace {

struct Stop {};

// A printer that keeps the stream waiting before it takes each block, as a
// slow printer does; it notes the progress line at every wait.
class StallingTarget : public MemoryPrinterTarget {
 public:
  StallingTarget(int waitsPerBlock, const Desktop& desktop)
      : waitsPerBlock_(waitsPerBlock), desktop_(desktop) {}
  void write(std::span<const std::uint8_t> bytes) override {
    for (int i = 0; i < waitsPerBlock_; ++i) {
      waiting();
      seen.push_back(desktop_.progress().value_or(""));
    }
    MemoryPrinterTarget::write(bytes);
  }
  std::vector<std::string> seen;

 private:
  int waitsPerBlock_;
  const Desktop& desktop_;
};

// A clock that moves 200 ms at every reading.
class PrintWhileWaitingTest : public ::testing::Test {
 protected:
  std::chrono::steady_clock::time_point readClock() {
    return now += std::chrono::milliseconds(200);
  }

  HeadlessBackend backend;
  Desktop desktop{backend};
  MainWindow main{desktop};
  LabelBuffer buffer;
  SkipSettings skips;
  StallingTarget target{5, desktop};
  PrinterStream stream{&target};
  RecordingSpeaker speaker;
  std::chrono::steady_clock::time_point now{};
  PrintCommands printer{main, buffer, skips, stream, speaker, [this] { return readClock(); }};
};

// One copy is a single block, handed over at the end: the line still comes
// up after half a second of waiting, and goes when the print has ended.
TEST_F(PrintWhileWaitingTest, TheProgressLineComesUpWhileThePrinterKeepsThePrintWaiting) {
  printer.PrintStandardLabels(1);
  EXPECT_EQ(target.bytes().size(), 215u);
  const std::vector<std::string> expected{"", "Printing copy 1 of 1", "Printing copy 1 of 1",
                                          "Printing copy 1 of 1", "Printing copy 1 of 1"};
  EXPECT_EQ(target.seen, expected);
  EXPECT_FALSE(desktop.progress());
  EXPECT_TRUE(backend.boxesShown().empty());
}

// A stop while the printer waits is no printer fault: no tone, no box, the
// job dropped after the one block the printer took, the line removed, and
// the stop goes on to the caller.
TEST_F(PrintWhileWaitingTest, AStopWhileWaitingEndsThePrintWithoutAFaultBox) {
  int checks = 0;
  stream.setStopCheck([&] {
    // Five waits and the block, the check after it, then the next wait.
    if (++checks == 7) throw Stop{};
  });
  main.TxtSkipBefore.setText("3");
  main.TxtSkipAfter.setText("3");
  skips.SkipBefore = 3;
  skips.SkipAfter = 3;
  EXPECT_THROW(printer.PrintTwoPartLabels(9999), Stop);
  EXPECT_EQ(target.bytes().size(), PrinterStream::BlockSize);
  EXPECT_EQ(target.jobsAborted(), 1);
  EXPECT_FALSE(target.jobOpen());
  EXPECT_TRUE(speaker.tones.empty());
  EXPECT_TRUE(backend.boxesShown().empty());
  EXPECT_FALSE(desktop.progress());
}

}  // namespace
}  // namespace varnello
