#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <stdexcept>
#include <string>

#include "tests/devices/busy_ipp_printer.h"
#include "tests/devices/printer_test_support.h"
#include "toolkit/devices/cups_printer_target.h"
#include "toolkit/devices/printer_address.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/core/error.h"

namespace varnello {
namespace {

using std::chrono::milliseconds;

struct StopPrinting : std::runtime_error {
  StopPrinting() : std::runtime_error("stop") {}
};

PrinterAddress addressOf(const BusyIppPrinter& printer) {
  return *parsePrinterTarget(printer.uri()).address;
}

// While the printer turns the job away as busy the target says it waits on
// it, and nothing of the job has reached the printer; the wait outlasts the
// no-progress time, as the printer is busy, not stuck. Then the job goes
// out whole and the flag is down.
TEST(BusyIppPrinterTest, AJobTurnedAwayAsBusyIsOfferedAgainAndTheWaitIsSaid) {
  BusyIppPrinter printer(6);
  if (!printer.failure().empty()) GTEST_SKIP() << printer.failure();
  // Six answers of busy, each waited on a quarter of a second, outlast it.
  CupsPrinterTarget target(addressOf(printer), milliseconds(500));
  PrinterStream stream(&target);
  int busyLooks = 0;
  bool busyWithBytesThere = false;
  stream.setStopCheck([&] {
    if (!target.waitsForBusyPrinter()) return;
    ++busyLooks;
    busyWithBytesThere = busyWithBytesThere || !printer.received().empty();
  });
  const std::string bytes = numberedLines(3000);
  try {
    stream.print(bytes);
    stream.endJob();
  } catch (const Error& e) {
    std::string asked;
    for (const auto& o : printer.operations()) asked += o + " ";
    FAIL() << e.what() << " after " << asked;
  }
  EXPECT_EQ(printer.busyAnswersGiven(), 6);
  EXPECT_GE(busyLooks, 6);
  EXPECT_FALSE(busyWithBytesThere);
  EXPECT_FALSE(target.waitsForBusyPrinter());
  EXPECT_EQ(printer.received(), bytes);
  EXPECT_EQ(target.jobBytesTaken(), bytes.size());
  const auto asked = printer.operations();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "Create-Job"), 7);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "Send-Document"), 1);
}

// A printer that stays busy is waited on until the user stops the print:
// the stop is heard while it waits, and then the target no longer says it.
TEST(BusyIppPrinterTest, APrintWaitingOnABusyPrinterCanBeStopped) {
  BusyIppPrinter printer(INT_MAX);
  if (!printer.failure().empty()) GTEST_SKIP() << printer.failure();
  CupsPrinterTarget target(addressOf(printer), milliseconds(300));
  PrinterStream stream(&target);
  stream.setStopCheck([&] {
    if (target.waitsForBusyPrinter() && printer.busyAnswersGiven() >= 4) throw StopPrinting();
  });
  stream.print("label\r\n");
  EXPECT_THROW(stream.endJob(), StopPrinting);
  EXPECT_FALSE(target.waitsForBusyPrinter());
  EXPECT_EQ(target.jobBytesTaken(), 0u);
  EXPECT_EQ(printer.received(), "");
  const auto asked = printer.operations();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "Send-Document"), 0);
}

}  // namespace
}  // namespace varnello
