#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "toolkit/devices/descriptor_output.h"
#include "toolkit/devices/lp_port.h"

namespace varnello {

namespace {

class SystemLpPort : public LpPort {
 public:
  // A FIFO under /dev/ is written through this port too.
  SystemLpPort() { ignoreBrokenPipes(); }
  ~SystemLpPort() override { close(); }

  int open(const std::string& path) override {
    close();
    // O_APPEND: a regular file that lives under /dev/ is added to, not overwritten.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return errno;
    // Paper-out then fails the write (ENOSPC) instead of blocking; a device
    // that refuses the ioctl is no printer port and has no status byte.
    printerPort_ = ::ioctl(fd_, LPABORT, 1) == 0;
    return 0;
  }

  void close() noexcept override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::optional<std::uint8_t> status() override {
    int value = 0;
    if (!printerPort_ || ::ioctl(fd_, LPGETSTATUS, &value) != 0) return std::nullopt;
    return static_cast<std::uint8_t>(value);
  }

  long write(std::span<const std::uint8_t> bytes) override {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    return n < 0 ? -errno : static_cast<long>(n);
  }

  void wait(std::chrono::milliseconds limit) override {
    pollfd p{fd_, POLLOUT, 0};
    const auto start = now();
    const int ready = ::poll(&p, 1, static_cast<int>(limit.count()));
    // The parallel-port driver has no poll and always answers "ready";
    // pausing keeps the retry from spinning.
    if (ready > 0 && now() - start < std::chrono::milliseconds(1))
      std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(10)));
  }

  std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }

 private:
  int fd_ = -1;
  bool printerPort_ = false;
};

}  // namespace

std::unique_ptr<LpPort> makeSystemLpPort() { return std::make_unique<SystemLpPort>(); }

}  // namespace varnello
