/*
 * Checks the progress line of a print: its text, worked out from the labels done, the total and
 * the time gone by, and the moments at which it is drawn. The fixture gives the meter a clock that
 * the tests move by hand and a sink that collects each write, so no test has to wait. Labels
 * reported with at() and idle calls of tick() can both draw, and finish() clears what was drawn.
 */
#include "cli/progress_meter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace varnello {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Time = std::chrono::steady_clock::time_point;

struct TextCase {
  long done;
  long total;
  std::chrono::steady_clock::duration elapsed;
  const char* text;
};

// Two cases differ only in the time gone by, which the name says too.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.done << " of " << c.total << " after "
      << std::chrono::duration_cast<milliseconds>(c.elapsed).count() << " ms";
}

// With 100 of 1000 done in 2 s the rate is 50 a second, and the other 900 take 18 s. The time left
// is not cut down: 98800 labels at 600 a second are 164.7 s, shown as 2:45. With no label done
// there is no rate to divide by, so the line stops after the count.
const TextCase textCases[] = {
    {0, 1000, seconds(0), "0 of 1000 labels"},
    {0, 1000, seconds(3), "0 of 1000 labels"},
    {100, 1000, seconds(2), "100 of 1000 labels, 50 a second, 0:18 left"},
    {1200, 100000, seconds(2), "1200 of 100000 labels, 600 a second, 2:45 left"},
    {1, 10000, seconds(1), "1 of 10000 labels, 1 a second, 2:46:39 left"},
    {7, 7, milliseconds(300), "7 of 7 labels, 23 a second, 0:00 left"},
};

class ProgressText : public testing::TestWithParam<TextCase> {};

TEST_P(ProgressText, SaysDoneRateAndTimeLeft) {
  const TextCase& c = GetParam();
  EXPECT_EQ(ProgressMeter::text(c.done, c.total, c.elapsed), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressText, testing::ValuesIn(textCases));

class ProgressMeterTest : public testing::Test {
 protected:
  // Members are built in this order, so the clock and the sink's vector exist before the meter
  // that is handed lambdas using them.
  Time now{};
  std::vector<std::string> written;
  ProgressMeter meter{[this](std::string_view s) { written.emplace_back(s); },
                      [this] { return now; }, 100};
};

TEST_F(ProgressMeterTest, AQuickPrintShowsNothing) {
  meter.at(50);
  // One millisecond short of the first draw, so finish() has no line to clear and writes nothing
  // either.
  now += milliseconds(99);
  meter.at(100);
  meter.finish();
  EXPECT_TRUE(written.empty());
}

TEST_F(ProgressMeterTest, DrawsAtMostTenTimesASecondAndClearsTheLineAtTheEnd) {
  for (int i = 1; i <= 100; ++i) {
    now += milliseconds(10);
    meter.at(i);
  }
  // One second: ten draws, at 100, 200 ... 1000 ms.
  ASSERT_EQ(written.size(), 10u);
  // The \r goes back to the start of the line and \x1b[K erases to its end, so a shorter text
  // leaves no remains of a longer one.
  EXPECT_EQ(written[0], "\r10 of 100 labels, 100 a second, 0:01 left\x1b[K");
  EXPECT_EQ(written[9], "\r100 of 100 labels, 100 a second, 0:00 left\x1b[K");
  meter.finish();
  EXPECT_EQ(written.back(), "\r\x1b[K");
  meter.finish();
  // Ten draws and one clearing: the second finish() adds nothing.
  EXPECT_EQ(written.size(), 11u);
}

TEST_F(ProgressMeterTest, AWaitingPrinterStillUpdatesTheRate) {
  now += milliseconds(100);
  meter.at(10);
  now += seconds(1);
  meter.tick();
  ASSERT_EQ(written.size(), 2u);
  // Still 10 labels, but now over 1.1 s: 9.09 a second, and 90 more take 9.9 s.
  EXPECT_EQ(written[1], "\r10 of 100 labels, 9 a second, 0:10 left\x1b[K");
}

// While the printer is busy with another job the line says so, with the
// labels it took; once it takes the print the rate is back.
TEST_F(ProgressMeterTest, WhileThePrinterIsBusyTheLineSaysSo) {
  meter.printerBusy(true);
  now += milliseconds(150);
  meter.tick();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0],
            "\r0 of 100 labels; the printer is busy with another job, the print waits\x1b[K");
  meter.printerBusy(false);
  now += seconds(1);
  meter.at(10);
  ASSERT_EQ(written.size(), 2u);
  std::string again = "\r";
  // The time runs from the start, the busy spell included: 150 ms and 1 s.
  again += ProgressMeter::text(10, 100, milliseconds(1150));
  again += "\x1b[K";
  EXPECT_EQ(written[1], again);
}

}  // namespace
}  // namespace varnello
