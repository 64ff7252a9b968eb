#include "toolkit/devices/socket_printer_target.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/devices/printer_test_support.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/printer_targets.h"

namespace varnello {
namespace {

// A loopback socket on a port of the system's choice, listening or not.
class LoopbackPort {
 public:
  explicit LoopbackPort(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (listening) {
      EXPECT_EQ(::listen(fd_, 1), 0);
    }
  }
  // A small receive window, taken over by accepted connections, so that the
  // end of a job has to wait for the printer to read.
  void setReceiveBuffer(int bytes) const {
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }
  ~LoopbackPort() { ::close(fd_); }
  std::uint16_t port() const { return port_; }
  int accept() const { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }

 private:
  int fd_;
  std::uint16_t port_;
};

std::string readUpTo(int fd, std::size_t limit) {
  std::string got;
  char buffer[65536];
  while (got.size() < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(SocketPrinterTarget, AListenerReceivesExactlyTheBytesSent) {
  LoopbackPort server(true);
  std::string received;
  std::thread printer([&] {
    const int connection = server.accept();
    received = readUpTo(connection, std::string::npos);
    ::close(connection);
  });
  auto target = openPrinterTarget("socket://127.0.0.1:" + std::to_string(server.port()));
  PrinterStream stream(target.get());
  const std::string lines = numberedLines(20000);  // 840 000 bytes, many blocks
  stream.print("\x1bl\x0a");
  for (std::size_t at = 0; at < lines.size(); at += 42)
    stream.printLine(std::string_view(lines).substr(at, 40));
  stream.endJob();
  printer.join();
  EXPECT_EQ(received.size(), 3 + lines.size());
  EXPECT_TRUE(received == "\x1bl\x0a" + lines);
}

TEST(SocketPrinterTarget, EachJobIsOneConnection) {
  LoopbackPort server(true);
  std::vector<std::string> jobs;
  std::thread printer([&] {
    for (int i = 0; i < 2; ++i) {
      const int connection = server.accept();
      jobs.push_back(readUpTo(connection, std::string::npos));
      ::close(connection);
    }
  });
  SocketPrinterTarget target("127.0.0.1", server.port());
  PrinterStream stream(&target);
  stream.printLine("FIRST");
  stream.endJob();
  stream.printLine("SECOND");
  stream.endJob();
  printer.join();
  EXPECT_EQ(jobs, (std::vector<std::string>{"FIRST\r\n", "SECOND\r\n"}));
}

TEST(SocketPrinterTarget, APortWithNothingListeningIsNoDevice) {
  LoopbackPort closed(false);  // bound, so no one else takes it, but not listening
  SocketPrinterTarget target("127.0.0.1", closed.port());
  EXPECT_EQ(errorNumberOf([&] { target.write(bytesOf("X")); }), err::DeviceUnavailable);
}

TEST(SocketPrinterTarget, APrinterThatClosesInTheMiddleOfAJobIsADeviceFault) {
  LoopbackPort server(true);
  std::thread printer([&] {
    const int connection = server.accept();
    readUpTo(connection, 1000);
    ::close(connection);  // with bytes unread: the peer gets a reset
  });
  SocketPrinterTarget target("127.0.0.1", server.port());
  PrinterStream stream(&target);
  const std::string block = numberedLines(1000);
  const int number = errorNumberOf([&] {
    for (int i = 0; i < 2000; ++i) stream.print(block);  // up to 84 MB
    stream.endJob();
  });
  printer.join();
  EXPECT_EQ(number, err::DeviceFault);
}

using namespace std::chrono_literals;

// What the printer at the other end does with the connection it accepted;
// `read` counts what it has read so far; `jobOver` is set once the job has
// ended for the program.
using PeerBehaviour = std::function<void(int connection, std::atomic<std::size_t>& read,
                                         const std::atomic<bool>& jobOver)>;

void waitFor(const std::atomic<bool>& flag) {
  while (!flag) std::this_thread::sleep_for(10ms);
}

void readAll(int connection, std::atomic<std::size_t>& read) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(connection, buffer, sizeof buffer);
    if (n <= 0) return;
    read += static_cast<std::size_t>(n);
  }
}

struct GivenUp {};

// A printer that has read a little and is slow to read more: the job given
// up while the target waits for it (the user stopped the print, the program
// ends) is reset, so the kernel sends nothing of what was still queued, and
// the bytes counted as taken are exactly those that reach the printer.
TEST(SocketPrinterTarget, AJobGivenUpSendsNothingMoreAndCountsWhatThePrinterGot) {
  LoopbackPort server(true);
  server.setReceiveBuffer(64 * 1024);
  std::atomic<bool> givenUp{false};
  std::atomic<std::size_t> read{0};
  std::thread printer([&] {
    const int connection = server.accept();
    char buffer[4096];
    while (read < 100'000) {
      const ssize_t n = ::read(connection, buffer, sizeof buffer);
      if (n <= 0) break;
      read += static_cast<std::size_t>(n);
    }
    waitFor(givenUp);
    readAll(connection, read);
    ::close(connection);
  });
  SocketPrinterTarget target("127.0.0.1", server.port());
  PrinterStream stream(&target);
  target.setWaitHook([&] {
    if (read >= 100'000) throw GivenUp{};
  });
  const std::string block = numberedLines(1000);
  std::size_t handed = 0;
  EXPECT_THROW(
      {
        for (int i = 0; i < 200; ++i, handed += block.size()) stream.print(block);  // 8.4 MB
      },
      GivenUp);
  stream.abortJob();
  const std::uint64_t taken = stream.jobBytesTaken();
  givenUp = true;
  printer.join();
  EXPECT_GE(read, 100'000u);
  EXPECT_EQ(read, taken);
  // Far more than the printer got had been handed to the kernel.
  EXPECT_GT(handed, read + 256 * 1024);
}

struct PeerCase {
  const char* name;
  PeerBehaviour peer;
  int number;
};

const PeerCase peerCases[] = {
    {"a printer that never reads times out",
     [](int, std::atomic<std::size_t>&, const std::atomic<bool>& jobOver) { waitFor(jobOver); },
     err::DeviceTimeout},
    {"a printer that reads 100 KB and closes has not taken the job",
     [](int connection, std::atomic<std::size_t>& read, const std::atomic<bool>&) {
       char buffer[4096];
       while (read < 100'000) {
         const ssize_t n = ::read(connection, buffer, sizeof buffer);
         if (n <= 0) return;
         read += static_cast<std::size_t>(n);
       }
     },
     err::DeviceFault},
    {"a printer that reads slowly and closes after the end took it all",
     [](int connection, std::atomic<std::size_t>& read, const std::atomic<bool>&) {
       std::this_thread::sleep_for(300ms);
       readAll(connection, read);
     },
     0},
    {"a printer that reads everything and never closes took it all",
     [](int connection, std::atomic<std::size_t>& read, const std::atomic<bool>& jobOver) {
       char buffer[16384];
       while (!jobOver) {
         const ssize_t n = ::recv(connection, buffer, sizeof buffer, MSG_DONTWAIT);
         if (n > 0) read += static_cast<std::size_t>(n);
         if (n <= 0) std::this_thread::sleep_for(1ms);
       }
     },
     0},
};

class SocketPeers : public testing::TestWithParam<PeerCase> {};

// 9999 standard labels: 2.1 MB, which the kernel's buffers hold whole, so
// that only the end of the job can tell whether the printer took it.
TEST_P(SocketPeers, TheJobIsPrintedOnlyWhenThePrinterAcknowledgedEveryByte) {
  const PeerCase& c = GetParam();
  LoopbackPort server(true);
  server.setReceiveBuffer(64 * 1024);
  std::atomic<std::size_t> read{0};
  std::atomic<bool> jobOver{false};
  std::thread printer([&] {
    const int connection = server.accept();
    c.peer(connection, read, jobOver);
    ::close(connection);
  });
  SocketPrinterTarget target("127.0.0.1", server.port());
  target.setNoProgressTimeout(1s);
  PrinterStream stream(&target);
  const std::string copy = numberedLines(5) + "\r\n";
  std::size_t total = 0;
  std::size_t readWhenDone = 0;
  const int number = errorNumberOf([&] {
    for (int i = 0; i < 9999; ++i, total += copy.size()) stream.print(copy);
    stream.endJob();
    readWhenDone = read;
  });
  jobOver = true;
  printer.join();
  EXPECT_EQ(number, c.number) << c.name;
  if (c.number == 0) {
    // Acknowledged is in the printer's hands: all but what its receive
    // buffer (twice the size asked, as Linux counts it) still holds.
    EXPECT_GE(readWhenDone + 2 * 64 * 1024, total) << c.name;
    EXPECT_EQ(read, total) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SocketPeers, testing::ValuesIn(peerCases));

}  // namespace
}  // namespace varnello
