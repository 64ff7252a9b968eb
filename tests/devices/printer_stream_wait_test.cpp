#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/devices/printer_test_support.h"
#include "toolkit/devices/file_printer_target.h"
#include "toolkit/devices/printer_stream.h"

namespace varnello {
namespace {

struct Stop {};

// A printer that takes one block and then nothing (a FIFO nobody reads): the
// checks are asked after the block and again while the stream waits, and
// what the stop check throws ends the job at once, with nothing more sent.
TEST(PrinterStreamWait, AStopCheckEndsAWaitingPrintAndDropsTheJob) {
  PrinterTempDir dir;
  const std::string path = dir / "printer";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, static_cast<int>(PrinterStream::BlockSize)),
            static_cast<int>(PrinterStream::BlockSize));

  FilePrinterTarget target(path);
  PrinterStream stream(&target);
  int stopChecks = 0;
  int progressCalls = 0;
  stream.setStopCheck([&] {
    if (++stopChecks == 3) throw Stop{};
  });
  stream.setProgressHook([&] { ++progressCalls; });

  const std::string job = numberedLines(5000);  // 210,000 bytes, more than three blocks
  EXPECT_THROW(stream.print(job), Stop);
  EXPECT_EQ(stopChecks, 3);
  EXPECT_EQ(progressCalls, 2);

  // The block nobody read was taken back out of the FIFO: it was never
  // taken, and a print that goes on sends it again, once. The writing end is
  // closed: the printer sees the end of the job.
  EXPECT_EQ(target.jobBytesTaken(), 0u);
  char more = 0;
  EXPECT_EQ(::read(reader, &more, 1), 0);
  ::close(reader);
}

// Without checks the stream behaves as before, and the stream leaves the
// target without a hook when it goes.
TEST(PrinterStreamWait, ChecksRemovedAreNotCalled) {
  PrinterTempDir dir;
  FilePrinterTarget target(dir / "labels.prn");
  int calls = 0;
  {
    PrinterStream stream(&target);
    stream.setStopCheck([&] { ++calls; });
    stream.setProgressHook([&] { ++calls; });
    stream.setStopCheck({});
    stream.setProgressHook({});
    stream.print(numberedLines(2000));
    stream.endJob();
  }
  EXPECT_EQ(calls, 0);
  target.write(bytesOf("X"));
  target.endJob();
  EXPECT_EQ(readFile(dir / "labels.prn"), numberedLines(2000) + "X");
}

}  // namespace
}  // namespace varnello
