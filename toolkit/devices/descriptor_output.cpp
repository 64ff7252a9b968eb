#include "toolkit/devices/descriptor_output.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "toolkit/devices/printer_target.h"

namespace varnello {

int writeAllBytes(int fd, std::span<const std::uint8_t> bytes, bool socket,
                  const std::function<void()>& waiting) {
  using Clock = std::chrono::steady_clock;
  auto lastProgress = Clock::now();
  while (!bytes.empty()) {
    const ssize_t n = socket ? ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                             : ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(n));
      lastProgress = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    const auto left = NoProgressTimeout - (Clock::now() - lastProgress);
    if (left <= Clock::duration::zero()) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(
                        std::min<Clock::duration>(left, PrinterTarget::WaitTick))
                        .count();
    if (::poll(&p, 1, static_cast<int>(ms)) < 0 && errno != EINTR) return errno;
    if (waiting) waiting();
  }
  return 0;
}

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace varnello
