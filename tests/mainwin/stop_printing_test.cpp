#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "mainwin/main_window.h"
#include "mainwin/print_commands.h"
#include "storage/label_buffer.h"
#include "storage/skip_settings.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/speaker.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/forms/geometry.h"
#include "toolkit/testing/headless_backend.h"
#include "toolkit/testing/memory_printer_target.h"
#include "toolkit/testing/recording_speaker.h"

namespace varnello {
namespace {

const KeyEvent Esc{Key::Escape, 0, false};

// A slow printer: before it takes each block it keeps the stream waiting a
// few times, and at chosen waits (counted over the whole job) the user does
// something.
class SlowTarget : public MemoryPrinterTarget {
 public:
  void write(std::span<const std::uint8_t> bytes) override {
    for (int i = 0; i < 3; ++i) {
      ++waits_;
      if (auto action = actions.find(waits_); action != actions.end()) action->second();
      waiting();
    }
    MemoryPrinterTarget::write(bytes);
  }
  std::map<int, std::function<void()>> actions;

 private:
  int waits_ = 0;
};

// A clock that moves 200 ms at every reading: the progress line is up from
// the first wait on.
class StopPrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main.TxtSkipBefore.setText("3");
    main.TxtSkipAfter.setText("3");
    skips.SkipBefore = 3;
    skips.SkipAfter = 3;
  }
  std::string progressLine() const { return desktop.progress().value_or(""); }

  HeadlessBackend backend;
  Desktop desktop{backend};
  MainWindow main{desktop};
  LabelBuffer buffer;
  SkipSettings skips;
  SlowTarget target;
  PrinterStream stream{&target};
  RecordingSpeaker speaker;
  std::chrono::steady_clock::time_point now{};
  std::chrono::milliseconds step{200};
  PrintCommands printer{main, buffer, skips, stream, speaker, [this] { return now += step; }};
};

TEST_F(StopPrintingTest, EscAnsweredNoGoesOnAndAnsweredYesDropsTheJob) {
  std::string lineAtNo;
  std::string lineAtYes;
  target.actions[4] = [&] { backend.whileBusy(Esc); };
  target.actions[5] = [&] { lineAtNo = progressLine(); };
  target.actions[10] = [&] {
    lineAtYes = progressLine();
    backend.whileBusy(Esc);
  };
  backend.expectBox("WARNING", msgbox::No);
  backend.expectBox("WARNING", msgbox::Yes);
  backend.expectBox("PRINTING", msgbox::Ok);

  printer.PrintTwoPartLabels(9999);

  ASSERT_TRUE(backend.allBoxesShown());
  const auto& boxes = backend.boxesShown();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, StopQuestion);
  EXPECT_EQ(boxes[0].style, msgbox::YesNo);
  EXPECT_EQ(boxes[1].text, StopQuestion);
  // No goes on: the print reached its fourth block before it was stopped.
  EXPECT_EQ(target.bytes().size(), 3 * PrinterStream::BlockSize);
  EXPECT_FALSE(lineAtNo.empty());
  // The count is the copies the printer took whole, not the copy the line
  // showed when the user asked (the stream's block under way, never handed
  // over): the set-up sequence, then copies of 10 lines of 42 bytes and
  // twice 4 blank lines of 3, in the three blocks it took.
  ASSERT_EQ(lineAtYes.rfind("Printing copy ", 0), 0u) << lineAtYes;
  const int copy = std::stoi(lineAtYes.substr(14));
  const int taken = static_cast<int>((3 * PrinterStream::BlockSize - 3) / 444);
  EXPECT_EQ(boxes[2].text, PrintStopped::message(taken, 9999));
  EXPECT_GT(copy, taken);
  EXPECT_EQ(lineAtYes, "Printing copy " + std::to_string(copy) + " of 9999");
  EXPECT_EQ(boxes[2].style, msgbox::OkOnly);
  // The job is dropped, not ended, and nothing more went out; no fault tone.
  EXPECT_EQ(target.jobsAborted(), 1);
  EXPECT_EQ(target.jobsEnded(), 0);
  EXPECT_FALSE(target.jobOpen());
  EXPECT_TRUE(speaker.tones.empty());
  EXPECT_FALSE(desktop.progress());
}

TEST_F(StopPrintingTest, TheMessageNamesTheCopyAndTheCount) {
  EXPECT_EQ(PrintStopped::message(17, 9999), "Printing stopped after copy 17 of 9999.");
}

struct ClickCase {
  const char* name;
  int rowFromLine;  // rows below the line's top border
  int colFromLine;
  bool asks;
};

const ClickCase clickCases[] = {
    {"a click on the line's text", 1, 5, true},
    {"a click on the line's border", 0, 0, true},
    {"a click just left of the line", 1, -1, false},
    {"a click just below the line", 3, 5, false},
};

// A press on the line dragged off it is no click, as anywhere else.
TEST_F(StopPrintingTest, APressOnTheLineReleasedElsewhereIsNoClick) {
  target.actions[4] = [&] {
    const Rect line = progressRect(progressLine());
    backend.whileBusy(MouseEvent{MouseAction::LeftPress, line.top + 1, line.left + 2});
  };
  target.actions[6] = [&] {
    const Rect line = progressRect(progressLine());
    backend.whileBusy(MouseEvent{MouseAction::LeftRelease, line.top + 5, line.left + 2});
    backend.whileBusy(MouseEvent{MouseAction::LeftRelease, line.top + 1, line.left + 2});
  };
  printer.PrintStandardLabels(3000);
  EXPECT_TRUE(backend.boxesShown().empty());
  EXPECT_EQ(target.jobsEnded(), 1);
}

class ClickOnTheLine : public StopPrintingTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickOnTheLine, AsksOnlyOnTheLine) {
  const ClickCase& c = GetParam();
  target.actions[4] = [&] {
    const Rect line = progressRect(progressLine());
    const int row = line.top + c.rowFromLine;
    const int col = line.left + c.colFromLine;
    backend.whileBusy(MouseEvent{MouseAction::LeftPress, row, col});
    backend.whileBusy(MouseEvent{MouseAction::LeftRelease, row, col});
  };
  if (c.asks) {
    backend.expectBox("WARNING", msgbox::Yes);
    backend.expectBox("PRINTING", msgbox::Ok);
  }
  printer.PrintStandardLabels(3000);
  EXPECT_TRUE(backend.allBoxesShown()) << c.name;
  EXPECT_EQ(backend.boxesShown().size(), c.asks ? 2u : 0u) << c.name;
  EXPECT_EQ(target.jobsEnded(), c.asks ? 0 : 1) << c.name;
  EXPECT_EQ(target.jobsAborted(), c.asks ? 1 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, ClickOnTheLine, ::testing::ValuesIn(clickCases));

// Keys and clicks elsewhere while the line is up are dropped: they do not
// wait to act on the window after a print of hours.
TEST_F(StopPrintingTest, OtherInputWhileTheLineIsUpIsDropped) {
  target.actions[4] = [&] {
    backend.whileBusy(KeyEvent{Key::Char, U'x', false});
    backend.whileBusy(KeyEvent{Key::Enter, 0, false});
    backend.whileBusy(MouseEvent{MouseAction::WheelUp, 12, 40});
  };
  printer.PrintStandardLabels(3000);
  EXPECT_FALSE(backend.busyInputPending());
  EXPECT_TRUE(backend.boxesShown().empty());
  EXPECT_EQ(target.jobsEnded(), 1);
  EXPECT_EQ(target.bytes().size(), 3 + 3000u * 212);
}

// An Esc before the line has come up is no answer to a question the user has
// not seen: the print goes on, and the key stays for the window.
TEST_F(StopPrintingTest, InputIsNotReadBeforeTheLineIsUp) {
  step = std::chrono::milliseconds(0);
  backend.whileBusy(Esc);
  printer.PrintStandardLabels(1);
  EXPECT_TRUE(backend.boxesShown().empty());
  EXPECT_TRUE(backend.busyInputPending());
}

TEST_F(StopPrintingTest, TheEndOfInputDuringThePrintEndsTheProgram) {
  target.actions[4] = [&] { backend.whileBusy(QuitEvent{0}); };
  EXPECT_THROW(printer.PrintStandardLabels(3000), EndRequested);
  EXPECT_EQ(target.jobsAborted(), 1);
  EXPECT_TRUE(backend.boxesShown().empty());
}

}  // namespace
}  // namespace varnello
