/*
 * Checks the progress line of a print, first by driving PrintProgress by hand, then through whole
 * label prints. The hand-driven tests hold a clock variable that a lambda reads by reference, so
 * time passes only when the test moves `now`. They look at both the desktop's progress text and
 * the painted screen. The whole prints collect samples through the onClock hook while printing and
 * judge them afterwards.
 */
#include "printing/print_progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/mainwin/print_commands_fixture.h"
#include "toolkit/core/error.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/testing/headless_backend.h"

namespace varnello {
namespace {

using std::chrono::milliseconds;

// Rows are joined with a newline, so a searched text is found only when it lies whole within one
// row.
std::string screenText(const HeadlessBackend& backend) {
  std::string all;
  for (int r = 0; r < CellGrid::Rows; ++r) all += backend.row(r) + "\n";
  return all;
}

struct Step {
  int atMs;           // the clock when at() is called
  int copy;           // the copy being sent
  const char* shown;  // the progress line afterwards, "" for none
};

TEST(PrintProgressTest, ShowsAfterHalfASecondAndRepaintsAtMostTenTimesASecond) {
  HeadlessBackend backend;
  Desktop desktop{backend};
  std::chrono::steady_clock::time_point now{};
  PrintProgress progress(
      progressLineOf(desktop), [&] { return now; }, 3);
  // The line comes up at 500 ms and may change again from 600 ms, so copy 2 is held back at 550
  // and 599. The call at 2000 ms brings no new text and does not count as a repaint, or copy 3
  // could not show 1 ms later.
  const Step steps[] = {
      {100, 1, ""},
      {499, 1, ""},
      {500, 1, "Printing copy 1 of 3"},
      {550, 2, "Printing copy 1 of 3"},
      {599, 2, "Printing copy 1 of 3"},
      {600, 2, "Printing copy 2 of 3"},
      {2000, 2, "Printing copy 2 of 3"},
      {2001, 3, "Printing copy 3 of 3"},
  };
  for (const auto& s : steps) {
    now = std::chrono::steady_clock::time_point{} + milliseconds(s.atMs);
    progress.at(s.copy);
    EXPECT_EQ(desktop.progress().value_or(""), s.shown)
        << "copy " << s.copy << " at " << s.atMs << " ms";
  }
  EXPECT_NE(screenText(backend).find("Printing copy 3 of 3"), std::string::npos);
  progress.finish();
  EXPECT_FALSE(desktop.progress());
  EXPECT_EQ(screenText(backend).find("Printing"), std::string::npos);
}

TEST(PrintProgressTest, OnceEveryCopyIsSentTheLineSaysTheJobWaitsAtThePrinter) {
  HeadlessBackend backend;
  Desktop desktop{backend};
  std::chrono::steady_clock::time_point now{};
  PrintProgress progress(
      progressLineOf(desktop), [&] { return now; }, 2);
  now += milliseconds(700);
  progress.at(1);
  now += milliseconds(50);
  progress.at(2);
  progress.waitForPrinter();
  // Not yet: the line was painted 50 ms ago.
  EXPECT_EQ(desktop.progress().value_or(""), "Printing copy 1 of 2");
  // The clock is now at 800 ms, 100 ms after the paint at 700, so a tick() alone brings out the
  // text held back above.
  now += milliseconds(50);
  progress.tick();
  EXPECT_EQ(desktop.progress().value_or(""), "Copy 2 of 2 sent, the job waits at the printer");
  EXPECT_NE(screenText(backend).find("Copy 2 of 2 sent, the job waits at the printer"),
            std::string::npos);
  progress.finish();
  EXPECT_FALSE(desktop.progress());
}

// A printer busy with another job can keep the print waiting before any
// copy has gone out; the line says so, a stop can be asked for, and once the
// printer takes the job the line is back to the copies.
TEST(PrintProgressTest, WhileThePrinterIsBusyTheLineSaysSoAndAStopCanBeAsked) {
  HeadlessBackend backend;
  Desktop desktop{backend};
  std::chrono::steady_clock::time_point now{};
  // The fourth question is answered yes. The count stands at one after the first two ticks and
  // reaches four only in the last one.
  int asked = 0;
  PrintProgress progress(
      progressLineOf(desktop), [&] { return now; }, 4, [&] { return ++asked == 4; });
  progress.printerBusy(true);
  now += milliseconds(600);
  progress.tick();
  EXPECT_EQ(desktop.progress().value_or(""), PrintProgress::busyText());
  EXPECT_EQ(PrintProgress::busyText(), "The printer is busy with another job; the print waits");
  EXPECT_NE(screenText(backend).find(PrintProgress::busyText()), std::string::npos);
  now += milliseconds(100);
  progress.tick();
  EXPECT_EQ(asked, 1);
  progress.printerBusy(false);
  progress.at(1);
  EXPECT_EQ(desktop.progress().value_or(""), "Printing copy 1 of 4");
  progress.printerBusy(true);
  now += milliseconds(100);
  progress.tick();
  EXPECT_EQ(desktop.progress().value_or(""), PrintProgress::busyText());
  try {
    // The clock has not moved since the previous tick, so the stop question is not held to the
    // repaint interval as the text is. The exception carries the copy last given to at() and the
    // total.
    progress.tick();
    FAIL() << "the stop asked for was not heard";
  } catch (const PrintStopped& stop) {
    EXPECT_EQ(stop.copy, 1);
    EXPECT_EQ(stop.copies, 4);
  }
  progress.finish();
  EXPECT_FALSE(desktop.progress());
}

TEST(PrintProgressTest, LeavingTheScopeRemovesTheLine) {
  HeadlessBackend backend;
  Desktop desktop{backend};
  std::chrono::steady_clock::time_point now{};
  {
    // finish() is not called here: the destructor has to clear the line, as it must when an
    // exception leaves a print.
    PrintProgress progress(
        progressLineOf(desktop), [&] { return now; }, 1);
    now += milliseconds(700);
    progress.at(1);
    EXPECT_TRUE(desktop.progress());
  }
  EXPECT_FALSE(desktop.progress());
}

class LabelPrintProgressTest : public LabelPrinterTest {
 protected:
  struct Seen {
    Time at;
    std::optional<std::string> progress;
    bool onScreen;
  };
  LabelPrintProgressTest() {
    // The line is gone once the print returns, so text and screen are noted while it runs.
    onClock = [this](Time t) {
      seen.push_back(
          {t, desktop.progress(), screenText(backend).find("Printing copy") != std::string::npos});
    };
    setLines({"Ann Smith", "", "", "", "", "Bob Jones"});
  }
  std::vector<Seen> seen;
};

TEST_F(LabelPrintProgressTest, AShortPrintShowsNothing) {
  clockStep = milliseconds(1);
  setSkips(0, 0);
  printTwoPart(50);
  ASSERT_FALSE(seen.empty());
  // Guards the check below: a missing line proves something only if the whole print stayed under
  // the delay.
  EXPECT_LT(seen.back().at - seen.front().at, PrintProgress::ShowAfter);
  for (const auto& s : seen) {
    EXPECT_FALSE(s.progress) << *s.progress;
  }
  EXPECT_EQ(backend.framesPresented(), 0);
}

TEST_F(LabelPrintProgressTest, ALongPrintCountsTheCopiesAndRemovesTheLineAtTheEnd) {
  clockStep = milliseconds(10);
  setSkips(0, 0);
  printTwoPart(100);

  const Time start = seen.front().at;
  std::vector<std::pair<Time, std::string>> changes;
  for (const auto& s : seen) {
    const std::string text = s.progress.value_or("");
    // Samples before the first text are skipped. After that each difference counts, so a line that
    // vanished and came back in mid-print would be recorded as empty text and fail the sscanf
    // below.
    if (changes.empty() ? !text.empty() : text != changes.back().second)
      changes.emplace_back(s.at, text);
    if (s.progress) {
      EXPECT_TRUE(s.onScreen) << *s.progress;
    }
  }
  ASSERT_GE(changes.size(), 5u);
  EXPECT_GE(changes.front().first - start, PrintProgress::ShowAfter);
  int lastCopy = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const std::string& text = changes[i].second;
    int copy = 0, copies = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "Printing copy %d of %d", &copy, &copies), 2) << text;
    EXPECT_EQ(copies, 100);
    // Copies may pass between two repaints, so the number has to rise, but not by one.
    EXPECT_GT(copy, lastCopy) << text;
    lastCopy = copy;
    if (i > 0) {
      EXPECT_GE(changes[i].first - changes[i - 1].first, PrintProgress::RepaintEvery) << text;
    }
  }
  EXPECT_GE(lastCopy, 90);
  EXPECT_FALSE(desktop.progress());
  EXPECT_EQ(screenText(backend).find("Printing"), std::string::npos);
  EXPECT_EQ(target.jobsEnded(), 1);
}

TEST_F(LabelPrintProgressTest, AFaultRemovesTheLineBeforeItsMessage) {
  clockStep = milliseconds(300);
  setSkips(32767, 32767);
  target.failAfter(300000, err::OutOfPaper);  // in copy 2
  backend.expectBox("ERROR", msgbox::Ok);
  printTwoPart(5);

  // Without this, a print that never showed a line would pass the check at the box.
  bool shownBefore = false;
  for (const auto& s : seen) shownBefore = shownBefore || s.progress.has_value();
  EXPECT_TRUE(shownBefore);
  ASSERT_EQ(backend.progressAtBox.size(), 1u);
  // The line is gone after the print in any case; only its state while the box was up shows the
  // order.
  EXPECT_FALSE(backend.progressAtBox[0]);
  EXPECT_FALSE(desktop.progress());
  EXPECT_EQ(screenText(backend).find("Printing"), std::string::npos);
}

}  // namespace
}  // namespace varnello
