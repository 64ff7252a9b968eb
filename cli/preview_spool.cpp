/*
 * Puts the bytes of a print into an open spool file and hands that file back for reading. Writing
 * and reading share one file offset, so rewound belongs after the last write.
 */
#include "cli/preview_spool.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/command_failure.h"
#include "cli/exit_status.h"
#include "cli/spool_file.h"
#include "toolkit/core/error.h"

namespace varnello {

PreviewSpool::PreviewSpool() {
  const std::string dir = spoolDirectory();
  fd_ = openSpoolFile(dir, "varnello-preview");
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
      // An interrupted write took nothing, so the same bytes are tried again.
      waiting();
      continue;
    }
    if (n <= 0) throw Error(err::DeviceIoError);
    // A write may take only part: of 10 bytes, 4 taken leave 6 for the next turn.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
}

int PreviewSpool::rewound() {
  ::lseek(fd_, 0, SEEK_SET);
  return fd_;
}

}  // namespace varnello
