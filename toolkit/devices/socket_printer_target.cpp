#include "toolkit/devices/socket_printer_target.h"

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <optional>

#include "toolkit/core/error.h"
#include "toolkit/devices/descriptor_output.h"

namespace varnello {

namespace {

// Between two looks at the send queue: acknowledgements wake no poll.
constexpr std::chrono::milliseconds DrainCheck{10};
// How long a reset waits for the acknowledgement of what is already on the
// wire: a printer acknowledges late (a delayed ACK, a busy print server), and
// the bytes it has but did not confirm yet would be counted as not taken and
// printed twice on resume. A fast printer confirms within a round trip.
constexpr std::chrono::milliseconds InFlightGrace{250};
constexpr std::chrono::milliseconds InFlightCheck{2};

struct AddressListDeleter {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

// A connected non-blocking socket to one address, or -1.
int connectTo(const addrinfo& address, std::chrono::milliseconds timeout) {
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
  if (fd < 0) return -1;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return fd;
  if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t length = sizeof error;
    if (ready > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
      return fd;
  }
  ::close(fd);
  return -1;
}

int writeErrorNumber(int error) {
  switch (error) {
    case EPIPE:
    case ECONNRESET:
    case ENOTCONN:
    case ESHUTDOWN:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
      return err::DeviceFault;
    case ETIMEDOUT:
      return err::DeviceTimeout;
    default:
      return err::DeviceIoError;
  }
}

}  // namespace

SocketPrinterTarget::SocketPrinterTarget(std::string host, std::uint16_t port,
                                         std::chrono::milliseconds connectTimeout)
    : host_(std::move(host)), port_(port), connectTimeout_(connectTimeout) {}

SocketPrinterTarget::~SocketPrinterTarget() { abortJob(); }

void SocketPrinterTarget::connect() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found) != 0)
    throw Error(err::DeviceUnavailable);
  const std::unique_ptr<addrinfo, AddressListDeleter> list(found);
  taken_ = 0;
  finSent_ = false;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    fd_ = connectTo(*a, connectTimeout_);
    if (fd_ >= 0) return;
  }
  // Refused, unreachable or unanswered: nothing is listening there.
  throw Error(err::DeviceUnavailable);
}

void SocketPrinterTarget::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) connect();
  std::uint64_t written = 0;  // the acknowledgements count, not this
  if (const int error =
          writeAllBytes(fd_, bytes, true, noProgressTimeout(), waitHook(), written))
    fail(writeErrorNumber(error));
}

// Bytes that the printer has not acknowledged yet, our FIN included.
int SocketPrinterTarget::unacknowledged() {
  int queued = 0;
  if (::ioctl(fd_, SIOCOUTQ, &queued) != 0) fail(err::DeviceIoError);
  return queued;
}

void SocketPrinterTarget::endJob() {
  if (fd_ < 0) return;
  if (::shutdown(fd_, SHUT_WR) != 0) fail(writeErrorNumber(errno));
  finSent_ = true;
  using Clock = std::chrono::steady_clock;
  NoProgressClock stall = noProgressClock();
  auto nextTick = Clock::now() + WaitTick;
  std::optional<Clock::time_point> peerClosed;
  int queued = unacknowledged();
  char discard[4096];
  for (;;) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0)
      fail(writeErrorNumber(error));  // a reset: what was still queued is lost
    const int now = unacknowledged();
    if (now == 0) break;
    if (now < queued) stall.progressed();
    queued = now;
    // A printer that has closed its side takes nothing more; an
    // acknowledgement already on its way gets a moment to arrive.
    if (peerClosed && Clock::now() - *peerClosed >= PeerCloseGrace) fail(err::DeviceFault);
    if (stall.expired()) fail(err::DeviceTimeout);
    pollfd p{fd_, static_cast<short>(peerClosed ? 0 : POLLIN), 0};
    const int ready = ::poll(&p, 1, static_cast<int>(stall.nextWait(DrainCheck).count()));
    if (ready > 0 && (p.revents & POLLIN)) {
      // Whatever the printer says back is read and dropped, so that its
      // messages cannot stall the connection.
      const ssize_t n = ::recv(fd_, discard, sizeof discard, 0);
      if (n == 0) peerClosed = Clock::now();
      if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
        fail(writeErrorNumber(errno));
    }
    if (Clock::now() >= nextTick) {
      waiting(stall);
      nextTick = Clock::now() + WaitTick;
    }
  }
  // Everything is acknowledged, our FIN too: an ordinary close.
  close(false);
}

void SocketPrinterTarget::abortJob() noexcept { close(true); }

std::uint64_t SocketPrinterTarget::acknowledged() const noexcept {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
    return 0;
  // The count takes in our SYN, and our FIN once that is acknowledged too.
  std::uint64_t acked = info.tcpi_bytes_acked;
  if (acked > 0) --acked;
  int queued = 0;
  if (finSent_ && acked > 0 && ::ioctl(fd_, SIOCOUTQ, &queued) == 0 && queued == 0) --acked;
  return acked;
}

void SocketPrinterTarget::awaitInFlight() const noexcept {
  int queued = 0;
  int unsent = 0;
  if (::ioctl(fd_, SIOCOUTQ, &queued) != 0 || ::ioctl(fd_, SIOCOUTQNSD, &unsent) != 0) return;
  if (queued <= unsent) return;
  // Sent, not yet confirmed: what the printer may already hold.
  const std::uint64_t onTheWire = acknowledged() + static_cast<std::uint64_t>(queued - unsent);
  const auto until = std::chrono::steady_clock::now() + InFlightGrace;
  while (acknowledged() < onTheWire && std::chrono::steady_clock::now() < until)
    ::poll(nullptr, 0, static_cast<int>(InFlightCheck.count()));
}

std::optional<std::uint64_t> SocketPrinterTarget::jobBytesTaken() const noexcept {
  if (fd_ >= 0) return acknowledged();
  return taken_;
}

void SocketPrinterTarget::close(bool reset) noexcept {
  if (fd_ < 0) return;
  if (reset) awaitInFlight();
  taken_ = acknowledged();
  if (reset) {
    // A close with bytes still queued would go on sending them for as long
    // as the printer takes them: a zero linger time drops them and resets
    // the connection at once.
    const linger now{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }
  ::close(fd_);
  fd_ = -1;
}

}  // namespace varnello
