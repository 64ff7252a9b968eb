#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

using namespace std::chrono_literals;

// Short, so that a printer that takes nothing fails within a second.
const std::string kShortTimeout = "VARNELLO_PRINTER_TIMEOUT=1";
const std::string kSetUp = "\x1b\x6c\x0a";
const std::string kLetterQuality = "\x07\x1b\x78\x01";

// Copies of the label as it stands after start-up: five lines of blanks and
// an empty line.
std::string standardCopies(int copies) {
  const std::string line = std::string(40, ' ') + "\r\n";
  std::string copy;
  for (int i = 0; i < 5; ++i) copy += line;
  copy += "\r\n";
  std::string out;
  for (int i = 0; i < copies; ++i) out += copy;
  return out;
}

// Print armed, `copies` typed, Print pressed.
void printStandard(ProgramRun& run, int copies) {
  ASSERT_TRUE(run.untilMainWindow());
  run.click("BtnPrint");
  run.replaceText("TxtHowMany", std::to_string(copies));
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        return shownText(s, run.main(), "TxtHowMany") == std::to_string(copies);
      },
      "the copy count"));
  run.click("CmdOk");
}

// After any print the window is in its Print state, ready for more copies.
::testing::AssertionResult untilPrintState(ProgramRun& run, int copies) {
  return run.until(
      [&](const Screen& s) {
        return s.button("OK") == std::nullopt && !s.contains("Printing copy") &&
               buttonCaption(s, run.main(), "CmdOk") == "Print" &&
               buttonCaption(s, run.main(), "CmdExit") == "Cancel" &&
               shownText(s, run.main(), "TxtHowMany") == std::to_string(copies);
      },
      "the window in its Print state");
}

// Seconds that no other test's `sleep` uses.
std::string uniqueSeconds(int n) { return std::to_string(900000 + (::getpid() % 90000) * 10 + n); }

// A printer on the loopback address that does with its one connection what
// the case says, counting what it read.
class LoopbackPrinter {
 public:
  using Behaviour = std::function<void(int connection, std::atomic<std::size_t>& read,
                                       const std::atomic<bool>& done)>;
  explicit LoopbackPrinter(Behaviour behaviour) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // A small window: the end of the job has to wait for the printer.
    const int window = 64 * 1024;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    ::listen(fd_, 1);
    thread_ = std::thread([this, behaviour] {
      pollfd p{fd_, POLLIN, 0};
      while (!done_ && ::poll(&p, 1, 50) == 0) {
      }
      if (done_) return;
      const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      behaviour(connection, read_, done_);
      ::close(connection);
    });
  }
  ~LoopbackPrinter() {
    done_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::string target() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  std::size_t read() const { return read_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<std::size_t> read_{0};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

void neverRead(int, std::atomic<std::size_t>&, const std::atomic<bool>& done) {
  while (!done) std::this_thread::sleep_for(10ms);
}

void read100KAndClose(int connection, std::atomic<std::size_t>& read, const std::atomic<bool>&) {
  char buffer[4096];
  while (read < 100'000) {
    const ssize_t n = ::read(connection, buffer, sizeof buffer);
    if (n <= 0) return;
    read += static_cast<std::size_t>(n);
  }
}

void readEverything(int connection, std::atomic<std::size_t>& read, const std::atomic<bool>&) {
  std::this_thread::sleep_for(300ms);  // the job waits in the buffers first
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(connection, buffer, sizeof buffer);
    if (n <= 0) return;
    read += static_cast<std::size_t>(n);
  }
}

struct SocketCase {
  const char* name;
  LoopbackPrinter::Behaviour printer;
  const char* message;  // "" for a print that succeeds
};

const SocketCase socketCases[] = {
    {"NeverReads", neverRead, "Undefined Error, contact author!"},
    {"Reads100KBAndCloses", read100KAndClose, "Printer is off!"},
    {"ReadsEverything", readEverything, ""},
};

class EndToEndSocketPrinter : public ::testing::TestWithParam<SocketCase> {};

// 9999 standard copies (2.1 MB, which the kernel's buffers can hold whole):
// the print is reported done only when the printer has acknowledged every
// byte; otherwise the fault says why, after the no-progress time at most.
TEST_P(EndToEndSocketPrinter, TellsWhetherThePrinterTookTheJob) {
  const SocketCase& c = GetParam();
  LoopbackPrinter printer(c.printer);
  ProgramRun run({"--printer", printer.target()}, {kShortTimeout});
  printStandard(run, 9999);
  if (*c.message != '\0') {
    ASSERT_TRUE(run.untilMessage(c.message));
    EXPECT_TRUE(run.session().screen().contains("ERROR"));
    EXPECT_TRUE(run.session().waitForBells(1)) << "the fault tone";
    run.session().key("Enter");
  } else {
    ASSERT_TRUE(run.until([&](const Screen&) { return printer.read() == 3 + 9999u * 212; },
                          "the printer to read the whole job"));
  }
  ASSERT_TRUE(untilPrintState(run, 9999));
  run.session().settle();
  EXPECT_FALSE(run.session().screen().contains("ERROR")) << run.session().screenText();
}

INSTANTIATE_TEST_SUITE_P(Peers, EndToEndSocketPrinter, ::testing::ValuesIn(socketCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct CommandCase {
  const char* name;
  int number;  // makes the sleep's seconds its own
  std::function<std::string(const std::string& seconds)> command;
};

const CommandCase commandCases[] = {
    {"Sleep", 0, [](const std::string& s) { return "sleep " + s; }},
    {"ShellExecsSleep", 1, [](const std::string& s) { return "sh -c 'exec sleep " + s + "'"; }},
    {"Pipeline", 2, [](const std::string& s) { return "cat | sleep " + s; }},
};

class EndToEndHungCommand : public ::testing::TestWithParam<CommandCase> {};

// A command that takes nothing fails the print after the no-progress time,
// and nothing of it is left running to print later.
TEST_P(EndToEndHungCommand, TimesOutAndLeavesNoProcess) {
  const std::string seconds = uniqueSeconds(GetParam().number);
  // Appended, not `"|" + command`, which GCC 12 warns of wrongly at -O3 (-Wrestrict).
  std::string target = "|";
  target += GetParam().command(seconds);
  ProgramRun run({"--printer", target}, {kShortTimeout});
  printStandard(run, 9999);
  ASSERT_TRUE(run.untilMessage("Undefined Error, contact author!"));
  EXPECT_EQ(processesRunning({"sleep", seconds}), std::vector<std::string>{});
  run.session().key("Enter");
  ASSERT_TRUE(untilPrintState(run, 9999));
}

INSTANTIATE_TEST_SUITE_P(Commands, EndToEndHungCommand, ::testing::ValuesIn(commandCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A printer that takes 4 KiB every 0.2 s: 9999 copies would take minutes.
const char* const kSlowReader =
    "while n=$(dd bs=4096 count=1 2>/dev/null | tee -a \"$1\" | wc -c); [ \"$n\" -gt 0 ]; do sleep "
    "0.2; done";

int copyShown(const Screen& s) {
  static const std::regex shown("Printing copy ([0-9]+) of 9999");
  std::smatch match;
  const std::string all = s.all();
  return std::regex_search(all, match, shown) ? std::stoi(match[1]) : 0;
}

// Esc during a long print asks; No goes on, Yes drops the job: the command
// is ended, the copy is told, and the window is ready for the next print.
TEST(EndToEndStopPrinting, EscAnsweredNoGoesOnAndYesStopsThePrint) {
  TempDir printerDir;
  const std::string script = printerDir.file("slow.sh");
  const std::string received = printerDir.file("received.prn");
  writeFile(script, std::string(kSlowReader) + "\n");
  ProgramRun run({"--printer", "|sh " + script + " " + received}, {});
  TmuxSession& tmux = run.session();
  printStandard(run, 9999);
  ASSERT_TRUE(run.until([](const Screen& s) { return copyShown(s) > 0; }, "the progress line"));

  tmux.key("Escape");
  ASSERT_TRUE(run.untilMessage("Stop printing?"));
  EXPECT_TRUE(tmux.screen().button("Yes").has_value());
  EXPECT_TRUE(tmux.screen().button("No").has_value());
  tmux.key("n");
  ASSERT_TRUE(run.until([](const Screen& s) { return !s.showsMessage("Stop printing?"); },
                        "the question to go"));
  const std::size_t before = readFile(received).size();
  ASSERT_TRUE(run.until([&](const Screen&) { return readFile(received).size() > before + 8192; },
                        "the print to go on after No"));
  EXPECT_GT(copyShown(tmux.screen()), 0) << tmux.screenText();

  tmux.key("Escape");
  ASSERT_TRUE(run.untilMessage("Stop printing?"));
  tmux.key("y");
  ASSERT_TRUE(run.untilText("Printing stopped after copy "));
  const std::string all = tmux.screen().all();
  std::smatch match;
  ASSERT_TRUE(
      std::regex_search(all, match, std::regex("Printing stopped after copy ([0-9]+) of 9999\\.")))
      << all;
  const int stopped = std::stoi(match[1]);
  EXPECT_LT(stopped, 9999);
  tmux.key("Enter");
  ASSERT_TRUE(untilPrintState(run, 9999));

  // The command is gone and takes nothing more; what it took is the start
  // of the job.
  EXPECT_EQ(processesRunning({"sh", script, received}), std::vector<std::string>{});
  const std::string got = readFile(received);
  tmux.settle();
  EXPECT_EQ(readFile(received).size(), got.size());
  const std::string job = kSetUp + standardCopies(stopped + 1);
  ASSERT_LE(got.size(), job.size());
  EXPECT_TRUE(got == job.substr(0, got.size()));
  // Every copy the command read was taken, and counted.
  ASSERT_GE(got.size(), kSetUp.size());
  EXPECT_GE(static_cast<std::size_t>(stopped), (got.size() - kSetUp.size()) / 212);
}

// A click on the progress line asks too.
TEST(EndToEndStopPrinting, AClickOnTheProgressLineAsks) {
  TempDir printerDir;
  const std::string script = printerDir.file("slow.sh");
  writeFile(script, std::string(kSlowReader) + "\n");
  ProgramRun run({"--printer", "|sh " + script + " " + printerDir.file("received.prn")}, {});
  TmuxSession& tmux = run.session();
  printStandard(run, 9999);
  ASSERT_TRUE(run.until([](const Screen& s) { return copyShown(s) > 0; }, "the progress line"));
  const auto at = tmux.screen().find("Printing copy");
  ASSERT_TRUE(at.has_value());
  tmux.click(at->row, at->col + 3);
  ASSERT_TRUE(run.untilMessage("Stop printing?"));
  tmux.key("y");
  ASSERT_TRUE(run.untilText("Printing stopped after copy "));
  tmux.key("Enter");
  ASSERT_TRUE(untilPrintState(run, 9999));
}

// A network printer that reads 4 KiB every 20 ms, far slower than the
// program hands it labels, until its connection ends.
class SlowNetworkPrinter {
 public:
  SlowNetworkPrinter()
      : printer_(
            [this](int connection, std::atomic<std::size_t>& read, const std::atomic<bool>& done) {
              char buffer[4096];
              while (!done) {
                const ssize_t n = ::read(connection, buffer, sizeof buffer);
                if (n <= 0) break;
                read += static_cast<std::size_t>(n);
                std::this_thread::sleep_for(20ms);
              }
              ended_ = true;
            }) {}
  std::string target() const { return printer_.target(); }
  std::size_t read() const { return printer_.read(); }
  // Whether the connection has ended for the printer (closed or reset).
  bool ended() const { return ended_; }

 private:
  std::atomic<bool> ended_{false};
  LoopbackPrinter printer_;
};

struct NetworkStopCase {
  const char* name;
  bool signal;  // SIGINT ends the program; otherwise Esc and Yes stop the print
};

const NetworkStopCase networkStopCases[] = {{"EscAndYes", false}, {"Sigint", true}};

class EndToEndNetworkStop : public ::testing::TestWithParam<NetworkStopCase> {};

// The bytes the kernel still queued for the printer are dropped with the job:
// the printer's connection ends at once, the printer gets nothing more, and
// the message counts the copies it got.
TEST_P(EndToEndNetworkStop, ThePrinterGetsNothingMoreAndTheCountIsWhatItGot) {
  SlowNetworkPrinter printer;
  ProgramRun run({"--printer", printer.target()}, {});
  TmuxSession& tmux = run.session();
  printStandard(run, 9999);
  // The kernel takes most of the job, or all of it: the line follows the
  // copies, or says that the job waits at the printer.
  ASSERT_TRUE(run.until(
      [](const Screen& s) {
        return copyShown(s) > 0 || s.contains("the job waits at the printer");
      },
      "the progress line"));
  ASSERT_TRUE(run.until([&](const Screen&) { return printer.read() > 100'000; },
                        "the printer to read 100 KB"));
  if (GetParam().signal) {
    tmux.signal(SIGINT);
    EXPECT_EQ(tmux.waitForExit(), 128 + SIGINT);
  } else {
    tmux.key("Escape");
    ASSERT_TRUE(run.untilMessage("Stop printing?"));
    tmux.key("y");
    ASSERT_TRUE(run.untilText("Printing stopped after copy "));
  }
  ASSERT_TRUE(
      run.until([&](const Screen&) { return printer.ended(); }, "the printer's connection to end"));
  const std::size_t got = printer.read();
  // 9999 copies are 2.1 MB: far more than the printer got was on its way.
  EXPECT_LT(got, 1'000'000u);
  if (GetParam().signal) return;
  const std::string all = tmux.screen().all();
  std::smatch match;
  ASSERT_TRUE(
      std::regex_search(all, match, std::regex("Printing stopped after copy ([0-9]+) of 9999\\.")))
      << all;
  const long stopped = std::stol(match[1]);
  const long whole = static_cast<long>((got - kSetUp.size()) / 212);
  EXPECT_LE(std::abs(stopped - whole), 1) << "the printer got " << got << " bytes";
  tmux.key("Enter");
  ASSERT_TRUE(untilPrintState(run, 9999));
}

INSTANTIATE_TEST_SUITE_P(Ways, EndToEndNetworkStop, ::testing::ValuesIn(networkStopCases),
                         [](const auto& param) { return std::string(param.param.name); });

class EndToEndFontPresses : public ::testing::TestWithParam<int> {};

// Font presses take no column: however many came before, a label starts
// where it should, and no sequence is cut by a line end.
TEST_P(EndToEndFontPresses, ThenAStandardLabelGoesOutUnbroken) {
  const int presses = GetParam();
  ProgramRun run;
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  run.click("BtnFontMenu");
  ASSERT_TRUE(run.until(
      [&](const Screen& s) { return buttonCaption(s, run.main(), "CmdOk") == "Font Menu"; },
      "Font Menu chosen"));
  run.click("CmdOk");
  ASSERT_TRUE(run.untilText("[Printer Fonts]"));
  run.clickFont("BtnLtrQual");
  ASSERT_TRUE(run.until([&](const Screen& s) { return isSelected(s, run.fonts(), "BtnLtrQual"); },
                        "Letter Quality"));
  run.clickFont("CmdSetFont");  // the focus stays on it: Enter presses it again
  for (int i = 1; i < presses; ++i) tmux.key("Enter");
  std::string fonts;
  for (int i = 0; i < presses; ++i) fonts += kLetterQuality;
  ASSERT_TRUE(run.until([&](const Screen&) { return run.printed().size() == fonts.size(); },
                        std::to_string(presses) + " presses"));
  run.clickFont("CmdExitFont");
  printStandard(run, 1);
  const std::string expected = fonts + kSetUp + standardCopies(1);
  ASSERT_TRUE(run.until([&](const Screen&) { return run.printed().size() >= expected.size(); },
                        "the label"));
  tmux.settle();
  EXPECT_EQ(hexBytes(run.printed()), hexBytes(expected)) << presses << " presses";
}

INSTANTIATE_TEST_SUITE_P(Presses, EndToEndFontPresses, ::testing::Values(39, 40, 79, 80));

// A small file system of the test's own; skipped where none can be mounted.
class SmallDisk {
 public:
  SmallDisk() {
    mounted_ =
        ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0;
    error_ = errno;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  int error() const { return error_; }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  TempDir dir_;
  bool mounted_ = false;
  int error_ = 0;
};

// A file target says what happened in the system's words, naming the file.
TEST(EndToEndFileTarget, AFullDiskSaysSo) {
  SmallDisk disk;
  if (!disk.mounted())
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(disk.error());
  const std::string path = disk.file("labels.prn");
  ProgramRun run({"--printer", path}, {});
  printStandard(run, 9999);
  ASSERT_TRUE(run.untilMessage("Cannot write " + path + ": No space left on device"));
  EXPECT_TRUE(run.session().screen().contains("ERROR"));
  EXPECT_TRUE(run.session().waitForBells(1)) << "the fault tone";
  run.session().key("Enter");
  ASSERT_TRUE(untilPrintState(run, 9999));
}

TEST(EndToEndFileTarget, ADirectorySaysSo) {
  TempDir dir;
  ProgramRun run({"--printer", dir.path()}, {});
  printStandard(run, 1);
  ASSERT_TRUE(run.untilMessage("Cannot open " + dir.path() + ": Is a directory"));
  EXPECT_TRUE(run.session().screen().contains("ERROR"));
  run.session().key("Enter");
  ASSERT_TRUE(untilPrintState(run, 1));
}

}  // namespace
}  // namespace varnello::e2e
