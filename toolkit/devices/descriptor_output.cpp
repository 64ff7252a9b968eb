/*
 * Pushes a buffer through a non-blocking descriptor, trying the write first and polling only when
 * nothing was taken.
 */
#include "toolkit/devices/descriptor_output.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "toolkit/devices/no_progress_clock.h"
#include "toolkit/devices/printer_target.h"

namespace varnello {

int writeAllBytes(int fd, std::span<const std::uint8_t> bytes, bool socket,
                  std::chrono::milliseconds noProgress, const std::function<void()>& waiting) {
  NoProgressClock stall(noProgress);
  while (!bytes.empty()) {
    // MSG_NOSIGNAL covers sockets only; for a pipe, EPIPE comes back only if SIGPIPE is ignored.
    const ssize_t n = socket ? ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                             : ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      // If 300 of 1000 bytes go out, 700 remain and the no-progress time starts afresh.
      bytes = bytes.subspan(static_cast<std::size_t>(n));
      stall.progressed();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (stall.expired()) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    const auto wait = stall.nextWait(PrinterTarget::WaitTick);
    // An interrupted poll falls through, so `waiting` runs promptly after a signal.
    if (::poll(&p, 1, static_cast<int>(wait.count())) < 0 && errno != EINTR) return errno;
    stall.pause(waiting);
  }
  return 0;
}

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace varnello
