/*
 * Runs print jobs through a counting target into an in-memory printer, one failing midway and one
 * going to its end, and compares the counts with what the printer holds.
 */
#include "cli/counting_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/core/error.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/testing/memory_printer_target.h"

namespace varnello {
namespace {

TEST(CountingTarget, CountsTheBlocksSentWholeAndTheBytesThePrinterTook) {
  MemoryPrinterTarget printer;
  // A line is 40 characters and CR LF, so the job is 10000 * 42 = 420000 bytes; 150000 lies past
  // two blocks (131072) and inside the third.
  printer.failAfter(150000, err::OutOfPaper);
  std::vector<std::uint64_t> heard;
  CountingTarget counted(printer, [&heard](std::uint64_t taken, bool) { heard.push_back(taken); });
  PrinterStream stream(&counted);
  const std::string line(40, 'x');
  EXPECT_THROW(
      {
        for (int i = 0; i < 10000; ++i) stream.printLine(line);
        stream.endJob();
      },
      Error);
  // Two blocks of 64 KiB went whole; the third only in part, which the
  // printer's own count has.
  EXPECT_EQ(counted.sent(), 2u * PrinterStream::BlockSize);
  EXPECT_EQ(counted.taken(), 150000u);
  EXPECT_EQ(printer.bytes().size(), 150000u);
  // The callback hears the running total after a whole block, and nothing for the block that
  // failed.
  EXPECT_EQ(heard,
            (std::vector<std::uint64_t>{PrinterStream::BlockSize, 2 * PrinterStream::BlockSize}));
  EXPECT_EQ(printer.jobsAborted(), 1);
}

TEST(CountingTarget, PassesTheJobOn) {
  MemoryPrinterTarget printer;
  CountingTarget counted(printer, {});
  PrinterStream stream(&counted);
  stream.printLine("abc");
  stream.endJob();
  EXPECT_EQ(printer.text(), "abc\r\n");
  EXPECT_EQ(printer.jobsEnded(), 1);
  EXPECT_EQ(counted.taken(), 5u);
}

}  // namespace
}  // namespace varnello
