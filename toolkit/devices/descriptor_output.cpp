#include "toolkit/devices/descriptor_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>
#include <string>
#include <vector>

#include "toolkit/devices/no_progress_clock.h"
#include "toolkit/devices/printer_target.h"

namespace varnello {

int writeAllBytes(int fd, std::span<const std::uint8_t> bytes, bool socket,
                  std::chrono::milliseconds noProgress, const std::function<void()>& waiting,
                  std::uint64_t& written) {
  NoProgressClock stall(noProgress);
  while (!bytes.empty()) {
    const ssize_t n = socket ? ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                             : ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      written += static_cast<std::uint64_t>(n);
      bytes = bytes.subspan(static_cast<std::size_t>(n));
      stall.progressed();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (stall.expired()) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    const auto wait = stall.nextWait(PrinterTarget::WaitTick);
    if (::poll(&p, 1, static_cast<int>(wait.count())) < 0 && errno != EINTR) return errno;
    stall.pause(waiting);
  }
  return 0;
}

int openPipeReader(int fd) {
  // The descriptor's entry in /proc opens the pipe itself, named or not.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

std::uint64_t drainPipe(int reader) {
  // One read as large as the pipe takes all it holds at once: a reader at
  // the other end that reads meanwhile gets what came before it, never a
  // piece from after a gap.
  const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
  std::vector<char> buffer;
  try {
    buffer.resize(capacity > 0 ? static_cast<std::size_t>(capacity) : 64 * 1024);
  } catch (const std::bad_alloc&) {
    buffer.resize(0);
  }
  std::uint64_t drained = 0;
  if (buffer.empty()) return drained;
  for (;;) {
    const ssize_t n = ::read(reader, buffer.data(), buffer.size());
    if (n > 0) {
      drained += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return drained;
  }
}

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace varnello
