#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "mainwin/main_window.h"
#include "mainwin/print_commands.h"
#include "printing/print_progress.h"
#include "storage/label_buffer.h"
#include "storage/skip_settings.h"
#include "tests/devices/busy_ipp_printer.h"
#include "toolkit/devices/cups_printer_target.h"
#include "toolkit/devices/printer_address.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/testing/headless_backend.h"
#include "toolkit/testing/recording_speaker.h"

namespace varnello {
namespace {

const KeyEvent Esc{Key::Escape, 0, false};

// A headless screen that tells the test of every frame it shows.
class WatchedBackend : public HeadlessBackend {
 public:
  void present(const CellGrid& grid) override {
    HeadlessBackend::present(grid);
    if (onPresent) onPresent();
  }
  std::function<void()> onPresent;
};

// The screen printing to an IPP printer that is busy with another job for a
// number of answers; the clock moves 100 ms at every reading. Each frame
// notes the progress line and whether the printer had taken the job.
class BusyPrinterProgressTest : public ::testing::Test {
 protected:
  struct Seen {
    std::string line;
    bool jobTaken;
  };

  explicit BusyPrinterProgressTest(int busyAnswers = 5) : ipp(busyAnswers) {
    backend.onPresent = [this] {
      seen.push_back({desktop.progress().value_or(""), ipp.jobTaken()});
      if (onFrame) onFrame();
    };
  }
  void SetUp() override {
    if (!ipp.failure().empty()) GTEST_SKIP() << ipp.failure();
    main.labelLine(1).setText("Ann Smith");
  }

  bool busyShown() const {
    for (const Seen& s : seen)
      if (s.line == PrintProgress::busyText()) return true;
    return false;
  }

  BusyIppPrinter ipp;
  CupsPrinterTarget target{*parsePrinterTarget(ipp.uri()).address};
  PrinterStream stream{&target};
  WatchedBackend backend;
  Desktop desktop{backend};
  MainWindow main{desktop};
  LabelBuffer buffer;
  SkipSettings skips;
  RecordingSpeaker speaker;
  std::chrono::steady_clock::time_point now{};
  std::vector<Seen> seen;
  std::function<void()> onFrame;
  PrintCommands printer{main, buffer, skips, stream, speaker,
                        [this] { return now += std::chrono::milliseconds(100); }};
};

// While the printer turns the job away the line says it is busy, and it has
// none of the job; once it takes the job the line is back to the copies, and
// at the end it is gone and the whole print is at the printer.
TEST_F(BusyPrinterProgressTest, TheLineSaysThePrinterIsBusyUntilItTakesTheJob) {
  printer.PrintStandardLabels(3);

  EXPECT_TRUE(backend.boxesShown().empty());
  EXPECT_FALSE(desktop.progress());
  ASSERT_TRUE(busyShown());
  std::size_t lastBusy = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].line != PrintProgress::busyText()) continue;
    lastBusy = i;
    EXPECT_FALSE(seen[i].jobTaken) << "frame " << i;
  }
  // Back to the copies once the printer took the job.
  bool copiesAfter = false;
  for (std::size_t i = lastBusy + 1; i < seen.size(); ++i)
    copiesAfter = copiesAfter || (seen[i].jobTaken && (seen[i].line.rfind("Printing copy ", 0) == 0 ||
                                                      seen[i].line == PrintProgress::waitingText(3)));
  EXPECT_TRUE(copiesAfter);
  const std::string received = ipp.received();
  std::size_t copies = 0;
  for (std::size_t at = received.find("Ann Smith"); at != std::string::npos;
       at = received.find("Ann Smith", at + 1))
    ++copies;
  EXPECT_EQ(copies, 3u);
}

// Busy for about ten seconds: long enough that only a stop ends the print
// before the printer takes it.
class StayingBusyProgressTest : public BusyPrinterProgressTest {
 protected:
  StayingBusyProgressTest() : BusyPrinterProgressTest(40) {}
};

// Esc on the line while the printer stays busy stops the print, as at any
// other time: no copy went out, and the message says so.
TEST_F(StayingBusyProgressTest, EscStopsAPrintWaitingOnABusyPrinter) {
  bool pressed = false;
  onFrame = [&] {
    if (pressed || desktop.progress() != PrintProgress::busyText()) return;
    pressed = true;
    backend.whileBusy(Esc);
  };
  backend.expectBox("WARNING", msgbox::Yes);
  backend.expectBox("PRINTING", msgbox::Ok);

  printer.PrintStandardLabels(3);

  ASSERT_TRUE(backend.allBoxesShown());
  ASSERT_EQ(backend.boxesShown().size(), 2u);
  EXPECT_EQ(backend.boxesShown()[1].text, PrintStopped::message(0, 3));
  EXPECT_EQ(ipp.received(), "");
  EXPECT_FALSE(target.waitsForBusyPrinter());
  EXPECT_FALSE(desktop.progress());
}

}  // namespace
}  // namespace varnello
