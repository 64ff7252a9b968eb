#include "toolkit/devices/command_printer_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/devices/printer_test_support.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/printer_targets.h"

namespace varnello {
namespace {

TEST(CommandPrinterTarget, ARawPipeReceivesExactlyTheBytesSent) {
  PrinterTempDir dir;
  const std::string out = dir / "job.prn";
  auto target = openPrinterTarget("|cat > '" + out + "'");
  PrinterStream stream(target.get());
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string lines = numberedLines(20000);
  stream.print(lines);
  stream.printLine(all);
  stream.endJob();
  auto range = [&](int from, int to) {
    return all.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from + 1));
  };
  // 13 gets its LF; 224 bytes take a column, so the line breaks after 111 and 191.
  const std::string expected = lines + range(0, 12) + "\r\n" + range(14, 111) + "\r\n" +
                               range(112, 191) + "\r\n" + range(192, 255) + "\r\n";
  const std::string got = readFile(out);
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
}

TEST(CommandPrinterTarget, RunsTheCommandOncePerJobAndNotForAnEmptyOne) {
  PrinterTempDir dir;
  const std::string runs = dir / "runs";
  CommandPrinterTarget target("echo run >> '" + runs + "'; cat > /dev/null");
  PrinterStream stream(&target);
  stream.endJob();
  EXPECT_FALSE(std::filesystem::exists(runs));
  for (int job = 0; job < 2; ++job) {
    stream.printLine("A");
    stream.printLine("B");
    stream.endJob();
  }
  EXPECT_EQ(readFile(runs), "run\nrun\n");
}

TEST(CommandPrinterTarget, TheCommandCannotWriteOnTheScreen) {
  PrinterTempDir dir;
  const std::string screen = dir / "screen";
  const int saved[2] = {::dup(1), ::dup(2)};
  const int capture = ::open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(capture, 1);
  ::dup2(capture, 2);
  {
    CommandPrinterTarget target("cat; echo request id is 7; echo warning >&2");
    PrinterStream stream(&target);
    stream.printLine("A");
    stream.endJob();
  }
  ::dup2(saved[0], 1);
  ::dup2(saved[1], 2);
  ::close(saved[0]);
  ::close(saved[1]);
  ::close(capture);
  EXPECT_EQ(readFile(screen), "");
}

struct CommandFault {
  const char* command;
  std::size_t bytes;  // how much the job sends
  int number;
};

const CommandFault commandFaults[] = {
    {"exit 1", 100, err::DeviceFault},
    {"cat > /dev/null; exit 1", 100, err::DeviceFault},
    {"cat > /dev/null; exit 3", 4'000'000, err::DeviceFault},
    {"kill -9 $$", 100, err::DeviceFault},
    {"head -c 10 > /dev/null", 4'000'000, err::DeviceFault},  // stopped reading: bytes lost
    {"/varnello/no/such/command", 100, err::DeviceUnavailable},
    {"/varnello/no/such/command", 4'000'000, err::DeviceUnavailable},
    {"cat > /dev/null", 4'000'000, 0},
};

class CommandFaults : public testing::TestWithParam<CommandFault> {};

TEST_P(CommandFaults, ComeBackAsTheirNumber) {
  const CommandFault& c = GetParam();
  CommandPrinterTarget target(c.command);
  PrinterStream stream(&target);
  const std::string block = numberedLines(1000);
  const int number = errorNumberOf([&] {
    for (std::size_t sent = 0; sent < c.bytes; sent += 42) stream.printLine(block.substr(0, 40));
    stream.endJob();
  });
  EXPECT_EQ(number, c.number) << c.command << " with " << c.bytes << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Table, CommandFaults, testing::ValuesIn(commandFaults));

}  // namespace
}  // namespace varnello
