#include "cli/preview_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/command_failure.h"
#include "cli/exit_status.h"
#include "toolkit/core/error.h"

namespace varnello {

PreviewSpool::PreviewSpool() {
  const char* base = std::getenv("TMPDIR");
  const std::string dir = base != nullptr && *base != '\0' ? base : "/tmp";
  fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // File systems without unnamed files: a named one, unlinked at once.
    std::string path = dir + "/varnello-preview-XXXXXX";
    fd_ = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(path.c_str());
  }
  if (fd_ < 0)
    throw CommandFailure(exitstatus::PrinterFault,
                         "cannot keep the print to draw in " + dir + ": " + std::strerror(errno));
}

PreviewSpool::~PreviewSpool() {
  if (fd_ >= 0) ::close(fd_);
}

void PreviewSpool::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      waiting();
      continue;
    }
    if (n <= 0) throw Error(err::DeviceIoError);
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
}

int PreviewSpool::rewound() {
  ::lseek(fd_, 0, SEEK_SET);
  return fd_;
}

}  // namespace varnello
