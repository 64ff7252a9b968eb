#include "toolkit/devices/socket_printer_target.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "toolkit/core/error.h"
#include "toolkit/devices/descriptor_output.h"

namespace varnello {

namespace {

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
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    fd_ = connectTo(*a, connectTimeout_);
    if (fd_ >= 0) return;
  }
  // Refused, unreachable or unanswered: nothing is listening there.
  throw Error(err::DeviceUnavailable);
}

void SocketPrinterTarget::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) connect();
  if (const int error = writeAllBytes(fd_, bytes, true, waitHook())) fail(writeErrorNumber(error));
}

void SocketPrinterTarget::endJob() {
  if (fd_ < 0) return;
  ::shutdown(fd_, SHUT_WR);
  using Clock = std::chrono::steady_clock;
  auto lastProgress = Clock::now();
  char discard[4096];
  for (;;) {
    const auto left = NoProgressTimeout - (Clock::now() - lastProgress);
    if (left <= Clock::duration::zero())
      break;  // a printer that keeps the line open has had it all
    pollfd p{fd_, POLLIN, 0};
    const auto ms =
        std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(left, WaitTick))
            .count();
    if (::poll(&p, 1, static_cast<int>(ms)) <= 0) {
      waiting();
      continue;
    }
    const ssize_t n = ::recv(fd_, discard, sizeof discard, 0);
    if (n == 0) break;
    if (n > 0) {
      lastProgress = Clock::now();
      continue;
    }
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    // A reset now means the printer dropped bytes it had not read.
    fail(writeErrorNumber(errno));
  }
  abortJob();
}

void SocketPrinterTarget::abortJob() noexcept {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace varnello
