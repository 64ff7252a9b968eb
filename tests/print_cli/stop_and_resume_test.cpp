// A merge stopped on the way, by a printer fault or a signal, and resumed
// with the command it gives: what the printer received before the stop and
// what the resumed print sent make exactly the print that was never
// stopped, for every kind of target, copies or not. The printers are real:
// a command and a FIFO read by a slow reader, a file on a small tmpfs, a
// network printer on loopback that closes after 100 KB.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <linux/tcp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "printing/label_printer.h"
#include "tests/devices/cups_server.h"
#include "tests/devices/scratch_dir.h"
#include "tests/print_cli/print_run.h"

namespace varnello {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t LabelBytes = 212;  // a standard label: 5 lines of 42 bytes and CR LF
constexpr std::size_t SetUpBytes = LabelPrinter::SetUpSequence.size();
constexpr const char* Rate = "2000000";  // the slow reader's bytes a second

enum class Target { Command, Fifo, File, Socket };
enum class Stop { Fault, Interrupt, Terminate };

struct StopCase {
  Target target;
  Stop stop;
  int copies;
};

std::string nameOf(const StopCase& c) {
  const char* target[] = {"Command", "Fifo", "FileOnAFullDisk", "Socket"};
  const char* stop[] = {"ByAFault", "BySigint", "BySigterm"};
  return std::string(target[static_cast<int>(c.target)]) + stop[static_cast<int>(c.stop)] +
         "Copies" + std::to_string(c.copies);
}

std::vector<StopCase> stopCases() {
  std::vector<StopCase> cases;
  for (int copies : {1, 3000}) {
    for (Target target : {Target::Command, Target::Fifo, Target::Socket})
      for (Stop stop : {Stop::Fault, Stop::Interrupt, Stop::Terminate})
        cases.push_back({target, stop, copies});
    // A file takes bytes as fast as they come: only a full disk stops it.
    cases.push_back({Target::File, Stop::Fault, copies});
  }
  return cases;
}

// A network printer on loopback that reads slowly; the first connection it
// takes is given up after `limit` bytes: it closes its side, keeping (as a
// printer's buffer does) what its kernel had already acknowledged.
class SlowNetworkPrinter {
 public:
  explicit SlowNetworkPrinter(std::size_t limit) : limit_(limit) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 16 * 1024;
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SlowNetworkPrinter() {
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }

  int port() const { return port_; }
  // What each connection brought, in order; the last may be under way.
  std::vector<std::string> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }
  std::vector<std::uint64_t> kernelCounts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return kernelCounts_;
  }
  std::size_t receivedNow() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_.empty() ? 0 : connections_.back().size();
  }

 private:
  void serve() {
    for (bool first = true;; first = false) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.emplace_back();
      }
      const std::size_t limit = first ? limit_ : 0;
      char buffer[4096];
      for (;;) {
        std::size_t want = sizeof buffer;
        if (limit > 0) want = std::min(want, limit - receivedNow());
        if (want == 0) {
          // Giving up: what the kernel took is the printer's; nothing more
          // comes in after the shutdown (new data is answered by a reset).
          ::shutdown(fd, SHUT_RDWR);
          int queued = 0;
          ::ioctl(fd, FIONREAD, &queued);
          std::string rest(static_cast<std::size_t>(queued), '\0');
          const ssize_t n = queued > 0 ? ::recv(fd, rest.data(), rest.size(), 0) : 0;
          rest.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
          append(rest);
          std::lock_guard<std::mutex> lock(mutex_);
          kernelCounts_.push_back(connections_.back().size());
          break;
        }
        const ssize_t n = ::recv(fd, buffer, want, 0);
        if (n <= 0) {
          // The end of the job, or a reset: the kernel's count of what it
          // took, acknowledged, also of what the reset dropped unread.
          tcp_info info{};
          socklen_t length = sizeof info;
          if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            kernelCounts_.push_back(info.tcpi_bytes_received);
          }
          break;
        }
        append(std::string(buffer, static_cast<std::size_t>(n)));
        // Every piece acknowledged at once, as a printer with a small buffer does.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      ::close(fd);
    }
  }
  void append(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.back() += bytes;
  }

  std::size_t limit_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> connections_;
  std::vector<std::uint64_t> kernelCounts_;
};

// A tmpfs of its own, so that a disk is full at a size the test chooses.
class SmallDisk {
 public:
  SmallDisk(const fs::path& where, std::size_t bytes) : path_(where) {
    fs::create_directory(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0,
                       ("size=" + std::to_string(bytes)).c_str()) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  void grow(std::size_t bytes) {
    ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT,
            ("size=" + std::to_string(bytes)).c_str());
  }
  const std::string& why() const { return why_; }

 private:
  fs::path path_;
  bool mounted_ = false;
  std::string why_;
};

// The slow reader of a FIFO, started by the test and always ended and
// reaped with it, whatever the test found.
class FifoReader {
 public:
  FifoReader(const std::string& rate, const std::string& limit) {
    std::error_code ignored;
    fs::remove("got.prn.ready", ignored);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(VARNELLO_SLOW_READER, "slow_reader", rate.c_str(), "got.prn", limit.c_str(),
              "printer", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~FifoReader() { end(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  // Whether it has the FIFO open, so that a print finds a reader.
  bool ready() const {
    return eventually([] { return fs::exists("got.prn.ready"); });
  }
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Waits until it has read to the end of the print.
  void waitForEnd() {
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

class StopAndResume : public ScratchDirTest, public testing::WithParamInterface<StopCase> {
 protected:
  // The merge: records enough for 15,000 labels of 212 bytes (3.2 MB).
  void writeMerge(int copies) {
    std::string csv;
    const int records = 15000 / copies;
    for (int i = 1; i <= records; ++i)
      csv += "Name " + std::to_string(i) + ",Street " + std::to_string(i) + ",Town\n";
    put("list.csv", csv);
  }

  static std::string slowReader() { return VARNELLO_SLOW_READER; }
  static fs::path here() { return fs::current_path(); }
  static int run(const std::vector<std::string>& args) {
    return runVarnello(here(), args).status;
  }
};

// "N of M labels went to the printer" and the command that goes on.
struct Told {
  long taken = -1;
  std::string resume;
};

Told toldBy(const std::string& errors) {
  Told told;
  std::smatch m;
  if (std::regex_search(errors, m, std::regex("varnello print: (\\d+) of \\d+ labels? went")))
    told.taken = std::stol(m[1]);
  if (std::regex_search(errors, m, std::regex("to go on with [^\\n]*:\\n  ([^\\n]*)\\n")))
    told.resume = m[1];
  return told;
}

// Runs a command line as the shell reads it, in `dir`.
int runShellLine(const fs::path& dir, const std::string& line) {
  return runVarnello(dir, {}, std::nullopt, {"sh", "-c", line + " 2>.resumed.err", "sh"}).status;
}

TEST_P(StopAndResume, GivesExactlyTheUninterruptedPrint) {
  const StopCase& c = GetParam();
  writeMerge(c.copies);
  const std::vector<std::string> common = {"print", "--merge", "list.csv", "--copies",
                                           std::to_string(c.copies)};
  std::vector<std::string> whole = common;
  whole.insert(whole.end(), {"--printer", "whole.prn"});
  ASSERT_EQ(run(whole), 0);
  const std::string uninterrupted = get("whole.prn");

  // Where each run's bytes arrive, and the printer of the first run.
  std::optional<SmallDisk> disk;
  std::optional<SlowNetworkPrinter> network;
  std::string printer;
  std::function<std::string()> received;
  std::function<std::size_t()> receivedNow;
  std::optional<FifoReader> fifoReader;
  const std::size_t faultAfter = c.target == Target::Socket ? 100'000 : 700'000;
  const std::string limit = c.stop == Stop::Fault ? std::to_string(faultAfter) : "0";
  switch (c.target) {
    case Target::Command:
      printer = "|exec " + slowReader() + " " + Rate + " got.prn " + limit;
      break;
    case Target::Fifo: {
      ASSERT_EQ(::mkfifo("printer", 0600), 0);
      printer = "printer";
      fifoReader.emplace(Rate, limit);
      ASSERT_TRUE(fifoReader->ready());
      break;
    }
    case Target::File:
      disk.emplace(here() / "disk", 700'000);
      if (!disk->mounted()) GTEST_SKIP() << "no tmpfs of our own here: " << disk->why();
      printer = "disk/labels.prn";
      break;
    case Target::Socket:
      network.emplace(c.stop == Stop::Fault ? faultAfter : 0);
      ASSERT_GT(network->port(), 0);
      printer = "socket://127.0.0.1:" + std::to_string(network->port());
      break;
  }
  if (c.target == Target::Socket) {
    receivedNow = [&] { return network->receivedNow(); };
  } else {
    const std::string file = c.target == Target::File ? "disk/labels.prn" : "got.prn";
    receivedNow = [file] {
      std::error_code missing;
      const auto size = fs::file_size(file, missing);
      return missing ? std::size_t{0} : static_cast<std::size_t>(size);
    };
  }

  std::vector<std::string> first = common;
  first.insert(first.end(), {"--printer", printer});
  const int signal = c.stop == Stop::Interrupt ? SIGINT : c.stop == Stop::Terminate ? SIGTERM : 0;
  const PrintRun stopped =
      runVarnello(here(), first, std::nullopt, {}, [&](pid_t pid) {
        if (signal == 0) return;
        EXPECT_TRUE(eventually([&] { return receivedNow() >= 300'000; }));
        ::kill(pid, signal);
      });
  if (fifoReader) fifoReader->end();
  EXPECT_EQ(stopped.status, signal == 0 ? 74 : 128 + signal) << stopped.errors;
  // A full disk is said in the system's words.
  if (c.target == Target::File) {
    EXPECT_EQ(stopped.errors.substr(0, stopped.errors.find('\n')),
              "varnello print: Cannot write disk/labels.prn: No space left on device");
  }
  const std::string before = c.target == Target::Socket ? network->received().at(0)
                             : c.target == Target::File ? get("disk/labels.prn")
                                                        : get("got.prn");
  Told told = toldBy(stopped.errors);
  ASSERT_GE(told.taken, 0) << stopped.status << ": " << stopped.errors;
  ASSERT_FALSE(told.resume.empty()) << stopped.errors;
  // The printer got part of the print, unchanged; the count is its labels
  // to the last whole one: not one more (it would be lost), not one fewer
  // (it would be printed twice).
  ASSERT_GT(before.size(), SetUpBytes);
  EXPECT_LT(before.size(), uninterrupted.size()) << stopped.errors;
  EXPECT_TRUE(before == uninterrupted.substr(0, before.size())) << stopped.errors;
  if (c.target == Target::Socket && signal != 0) {
    // A stopped network print resets the connection: what the printer's
    // kernel took and had not acknowledged yet it may keep or drop, and we
    // cannot know. The count is what it acknowledged: never a label it did
    // not take, at worst a few it took counted as not (printed again).
    ASSERT_TRUE(eventually([&] { return !network->kernelCounts().empty(); }));
    const std::uint64_t took = network->kernelCounts().front();
    EXPECT_LE(told.taken, static_cast<long>((took - SetUpBytes) / LabelBytes))
        << took << " bytes taken by the printer's kernel; " << stopped.errors;
  } else {
    EXPECT_EQ(told.taken, static_cast<long>((before.size() - SetUpBytes) / LabelBytes))
        << before.size() << " bytes received; " << stopped.errors;
  }

  // The resumed print, on the same printer, which now takes it all.
  std::string resumedFrom;
  switch (c.target) {
    case Target::Command:
      fs::rename("got.prn", "before.prn");
      // The same command, with no limit, writes got.prn anew.
      told.resume = std::regex_replace(told.resume, std::regex(" " + limit + "'"), " 0'");
      break;
    case Target::Fifo:
      fs::remove("got.prn");
      fifoReader.emplace("50000000", "0");
      ASSERT_TRUE(fifoReader->ready());
      break;
    case Target::File:
      // Room again: what was printed goes off the disk, which grows.
      fs::remove("disk/labels.prn");
      disk->grow(8'000'000);
      break;
    case Target::Socket:
      break;
  }
  ASSERT_EQ(runShellLine(here(), told.resume), 0) << told.resume << "\n" << get(".resumed.err");
  if (fifoReader) fifoReader->waitForEnd();
  // The network printer has read all it took once its connection ended.
  if (network) {
    ASSERT_TRUE(eventually([&] { return network->kernelCounts().size() >= 2; }));
  }
  const std::string after = c.target == Target::Socket ? network->received().at(1)
                            : c.target == Target::File ? get("disk/labels.prn")
                                                       : get("got.prn");
  ASSERT_GE(after.size(), SetUpBytes);
  const std::size_t kept = SetUpBytes + static_cast<std::size_t>(told.taken) * LabelBytes;
  EXPECT_TRUE(uninterrupted.substr(0, kept) + after.substr(SetUpBytes) == uninterrupted)
      << told.resume << ": " << kept << " + " << after.size() - SetUpBytes << " bytes against "
      << uninterrupted.size();
}

INSTANTIATE_TEST_SUITE_P(Table, StopAndResume, testing::ValuesIn(stopCases()),
                         [](const testing::TestParamInfo<StopCase>& param) {
                           return nameOf(param.param);
                         });

}  // namespace
}  // namespace varnello

namespace varnello {
namespace {

// Commands that take nothing, or fail: the command's own words, and no
// label counted that it did not take.
struct TakesNothingCase {
  const char* printer;
  int records;
  const char* said;  // the first line, whole
  const char* counted;  // how the count begins: labels sent into the pipe may be said too
};

const TakesNothingCase takesNothingCases[] = {
    {"|true", 1, "varnello print: the command 'true' ended without reading all its input",
     "varnello print: 0 of 1 label went to the printer"},
    {"|true", 100000, "varnello print: the command 'true' ended without reading all its input",
     "varnello print: 0 of 100000 labels went to the printer"},
    {"|false", 1, "varnello print: the command 'false' failed (exit 1)",
     "varnello print: 0 of 1 label went to the printer"},
    {"|nosuchcommand", 1,
     "varnello print: the command 'nosuchcommand' could not be run (exit 127): sh: 1: "
     "nosuchcommand: not found",
     "varnello print: 0 of 1 label went to the printer"},
    {"|lp -d nosuchqueue -o raw", 1,
     "varnello print: the command 'lp -d nosuchqueue -o raw' failed (exit 1): lp: Error - The "
     "printer or class does not exist.",
     "varnello print: 0 of 1 label went to the printer"},
};

class CommandsThatTakeNothing : public ScratchDirTest,
                                public testing::WithParamInterface<TakesNothingCase> {};

TEST_P(CommandsThatTakeNothing, SayWhyAndCountNothing) {
  const TakesNothingCase& c = GetParam();
  // lp asks the test's own cupsd, which has no queue at all.
  CupsServer server;
  if (std::string(c.printer).starts_with("|lp") && !server.failure().empty())
    GTEST_SKIP() << server.failure();
  std::string csv;
  for (int i = 1; i <= c.records; ++i) csv += "Name " + std::to_string(i) + "\n";
  put("list.csv", csv);
  const PrintRun cli =
      runVarnello(fs::current_path(), {"print", "--merge", "list.csv", "--printer", c.printer},
                  std::nullopt, {"env", "CUPS_SERVER=" + server.socketPath()});
  EXPECT_EQ(cli.status, 74) << cli.errors;
  const std::string firstLine = cli.errors.substr(0, cli.errors.find('\n'));
  EXPECT_EQ(firstLine, c.said) << cli.errors;
  EXPECT_NE(cli.errors.find("\n" + std::string(c.counted)), std::string::npos) << cli.errors;
  EXPECT_EQ(cli.errors.find("went to the printer before it failed"), std::string::npos);
  EXPECT_NE(cli.errors.find("to go on with record 1:\n"), std::string::npos) << cli.errors;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandsThatTakeNothing, testing::ValuesIn(takesNothingCases));

}  // namespace
}  // namespace varnello
