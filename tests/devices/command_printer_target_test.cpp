#include "toolkit/devices/command_printer_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "tests/devices/printer_test_support.h"
#include "tests/devices/process_group.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/printer_targets.h"

namespace varnello {
namespace {

// As the program does at its start: what a command's shell leaves behind
// comes to us.
const bool adopted = (CommandPrinterTarget::adoptOrphans(), true);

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
  // Both ends are included. Bytes 0 to 31 take no column, so 32 to 111 fill one line of 80, 112 to
  // 191 the next, and 192 to 255 leave 64 for the last.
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
  // Ending a job with nothing printed must not start the shell, whose first act would be to create
  // this file.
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
  // The real stdout and stderr are kept aside and put back before the check, so that a failure
  // message goes to the test's own output and not into the file.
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
    {"/varnello/no/such/command", 100, err::DeviceIoError},
    {"/varnello/no/such/command", 4'000'000, err::DeviceIoError},
    {"exit 0", 100, err::DeviceFault},  // took nothing, though it ended well
    {"cat > /dev/null", 4'000'000, 0},
};

class CommandFaults : public testing::TestWithParam<CommandFault> {};

TEST_P(CommandFaults, ComeBackAsTheirNumber) {
  const CommandFault& c = GetParam();
  CommandPrinterTarget target(c.command);
  PrinterStream stream(&target);
  const std::string block = numberedLines(1000);
  const int number = errorNumberOf([&] {
    // Each line is 40 characters and its CR LF, hence the steps of 42: a size of 100 becomes three
    // lines, 126 bytes.
    for (std::size_t sent = 0; sent < c.bytes; sent += 42) stream.printLine(block.substr(0, 40));
    stream.endJob();
  });
  EXPECT_EQ(number, c.number) << c.command << " with " << c.bytes << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Table, CommandFaults, testing::ValuesIn(commandFaults));

struct Stop {};

// What a failing command says is told in its own words, with how it ended.
struct CommandMessage {
  const char* command;
  std::size_t bytes;
  const char* message;
};

const CommandMessage commandMessages[] = {
    {"exit 1", 100, "the command 'exit 1' failed (exit 1)"},
    {"echo first >&2; echo 'lp: Error - no such queue' >&2; echo >&2; exit 2", 100,
     "the command 'echo first >&2; echo 'lp: Error - no such queue' >&2; echo >&2; exit 2' "
     "failed (exit 2): lp: Error - no such queue"},
    // More than the tail keeps, and written while the job is still sent.
    {"i=0; while [ $i -lt 2000 ]; do echo line $i >&2; i=$((i+1)); done; cat >/dev/null; exit 4",
     4'000'000,
     "the command 'i=0; while [ $i -lt 2000 ]; do echo line $i >&2; i=$((i+1)); done; cat "
     ">/dev/null; exit 4' failed (exit 4): line 1999"},
    {"/varnello/no/such/command", 100,
     "the command '/varnello/no/such/command' could not be run (exit 127): sh: 1: "
     "/varnello/no/such/command: not found"},
    {"kill -9 $$", 100, "the command 'kill -9 $$' was ended by SIGKILL"},
    {"true", 100, "the command 'true' ended without reading all its input"},
    {"head -c 10 >/dev/null", 4'000'000,
     "the command 'head -c 10 >/dev/null' ended without reading all its input"},
};

class CommandMessages : public testing::TestWithParam<CommandMessage> {};

TEST_P(CommandMessages, SayWhatTheCommandSaid) {
  const CommandMessage& c = GetParam();
  CommandPrinterTarget target(c.command);
  std::string said;
  try {
    target.write(bytesOf(std::string(c.bytes, 'x')));
    target.endJob();
  } catch (const Error& e) {
    said = e.detail();
  }
  EXPECT_EQ(said, c.message) << c.command;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandMessages, testing::ValuesIn(commandMessages));

// A command that stops reading, or is stopped, took only what it read: the
// bytes left in the pipe are not counted, whatever the pipe held.
struct TakenCase {
  const char* command;
  std::size_t bytes;
  std::uint64_t taken;
  bool unconfirmed;  // it failed after taking bytes
};

const TakenCase takenCases[] = {
    {"cat > /dev/null", 1'000'000, 1'000'000, false},
    {"head -c 100000 > /dev/null", 1'000'000, 100'000, false},
    {"head -c 100000 > /dev/null; exit 1", 1'000'000, 100'000, true},
    {"true", 50'000, 0, false},
    {"exit 1", 50'000, 0, false},
    {"head -c 7 > /dev/null", 5, 5, false},
};

class CommandTaken : public testing::TestWithParam<TakenCase> {};

TEST_P(CommandTaken, IsWhatTheCommandRead) {
  const TakenCase& c = GetParam();
  CommandPrinterTarget target(c.command);
  const std::string bytes(c.bytes, 'x');
  try {
    for (std::size_t at = 0; at < c.bytes; at += 4096)
      target.write(bytesOf(bytes.substr(at, 4096)));
    target.endJob();
  } catch (const Error&) {
  }
  EXPECT_EQ(target.jobBytesTaken(), c.taken) << c.command;
  EXPECT_EQ(target.takenUnconfirmed(), c.unconfirmed) << c.command;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandTaken, testing::ValuesIn(takenCases));

// A stop while the command has read part of the job and takes no more:
// what it read counts, what waited for it in the pipe is taken back out.
TEST(CommandPrinterTarget, AStopCountsWhatTheCommandReadToTheByte) {
  PrinterTempDir dir;
  const std::string out = dir / "read.prn";
  CommandPrinterTarget target("head -c 100000 > '" + out + "'; exec sleep 1000");
  // The stop comes once the command has read its part and waits.
  target.setWaitHook([&] {
    if (readFile(out).size() == 100'000) throw Stop{};
  });
  const std::string bytes = numberedLines(100000);
  EXPECT_THROW(target.write(bytesOf(bytes)), Stop);
  target.abortJob();
  EXPECT_EQ(readFile(out).size(), 100'000u);
  EXPECT_EQ(target.jobBytesTaken(), 100'000u);
}

using namespace std::chrono_literals;

// Commands that never end. Each fails the job, and when it has failed
// nothing of the command is left: not the shell, not what it started.
struct HungCommand {
  const char* name;
  const char* command;
  std::size_t bytes;  // what the job sends
  int number;
};

const HungCommand hungCommands[] = {
    {"a command that never reads nor ends", "sleep 1000", 100, err::DeviceTimeout},
    {"a command the shell runs in its place", "sh -c 'exec sleep 1000'", 100, err::DeviceTimeout},
    {"a pipeline", "cat | sleep 1000", 100, err::DeviceTimeout},
    {"a pipeline that reads and hangs", "cat | (cat > /dev/null; sleep 1000)", 4'000'000,
     err::DeviceTimeout},
    {"a command that ignores SIGTERM", "trap '' TERM; sleep 1000", 100, err::DeviceTimeout},
    {"a command that stops taking bytes", "head -c 10 > /dev/null; sleep 1000", 4'000'000,
     err::DeviceTimeout},
    {"a failing command that left a process running", "sleep 1000 & cat > /dev/null; exit 3", 100,
     err::DeviceFault},
};

class HungCommands : public testing::TestWithParam<HungCommand> {};

TEST_P(HungCommands, FailAndLeaveNothingOfTheirGroup) {
  const HungCommand& c = GetParam();
  PrinterTempDir dir;
  // The shell says its process id, which is the id of the group.
  const std::string groupFile = dir / "group";
  CommandPrinterTarget target("echo $$ > '" + groupFile + "'; " + c.command);
  target.setNoProgressTimeout(500ms);
  PrinterStream stream(&target);
  const std::string block = numberedLines(1000);
  const auto start = std::chrono::steady_clock::now();
  const int number = errorNumberOf([&] {
    for (std::size_t sent = 0; sent < c.bytes; sent += block.size())
      stream.print(std::string_view(block).substr(0, std::min(block.size(), c.bytes - sent)));
    stream.endJob();
  });
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(number, c.number) << c.name;
  // Only a timeout has to wait out the limit; the command that exits with 3 may fail sooner.
  if (c.number == err::DeviceTimeout) {
    EXPECT_GE(took, 500ms) << c.name;
  }
  const std::string group = readFile(groupFile);
  // std::stoi throws on an empty string, so the test has to end here if the shell never wrote its
  // id.
  ASSERT_FALSE(group.empty()) << c.name;
  EXPECT_EQ(processesOfGroup(std::stoi(group)), std::vector<std::string>{}) << c.name;
  // Nor anything that left the group's shell: it would have come to us.
  EXPECT_EQ(childrenOf(::getpid()), std::vector<std::string>{}) << c.name;
  EXPECT_EQ(target.processGroup(), -1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, HungCommands, testing::ValuesIn(hungCommands));

// A stop while the command still prints, and the end of the program (the
// target going away in the middle of a job), end the command's whole group.
TEST(CommandPrinterTarget, AStopEndsTheWholeGroup) {
  // cat takes the whole job, but the sleeps keep the command from ending, so endJob() goes on
  // waiting and calling the stop check.
  CommandPrinterTarget target("cat > /dev/null; sleep 1000 | sleep 1000");
  std::optional<pid_t> group;
  int waits = 0;
  PrinterStream stream(&target);
  stream.setStopCheck([&] {
    group = target.processGroup();
    if (++waits == 3) throw Stop{};
  });
  stream.printLine("A");
  EXPECT_THROW(stream.endJob(), Stop);
  ASSERT_TRUE(group.has_value());
  // The target still exists here, so the group was ended as the exception left endJob(), not by
  // the destructor.
  EXPECT_EQ(processesOfGroup(*group), std::vector<std::string>{});
}

TEST(CommandPrinterTarget, TheEndOfTheProgramEndsTheWholeGroup) {
  pid_t group = -1;
  {
    CommandPrinterTarget target("sleep 1000 | sleep 1000");
    // The first write starts the command; with no endJob(), the closing brace destroys the target
    // in the middle of its job.
    target.write(bytesOf("A\r\n"));
    group = target.processGroup();
    ASSERT_GT(group, 0);
    // Without this, the empty list after the block could mean that nothing ever ran.
    EXPECT_FALSE(processesOfGroup(group).empty());
  }
  EXPECT_EQ(processesOfGroup(group), std::vector<std::string>{});
}

// The command is not in our process group: the terminal's Ctrl+C reaches
// only the program, which ends the command itself.
TEST(CommandPrinterTarget, TheCommandRunsInAGroupOfItsOwn) {
  CommandPrinterTarget target("cat > /dev/null");
  target.write(bytesOf("A"));
  const pid_t group = target.processGroup();
  EXPECT_NE(group, ::getpgrp());
  // getpgid() takes a process id, so this holds only if the process with that id leads the group.
  EXPECT_EQ(::getpgid(group), group);
  target.endJob();
}

}  // namespace
}  // namespace varnello
