#include "toolkit/devices/preview_printer_target.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "toolkit/core/error.h"

namespace varnello {

namespace {

std::string spoolDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
}

// An unnamed file in the temporary directory: nothing is left behind however
// the program ends.
int openSpool() {
  const std::string dir = spoolDirectory();
  std::string pattern = dir + "/varnello-preview-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(),
                            "no room for the preview's printer stream in " + dir);
  ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

PreviewPrinterTarget::PreviewPrinterTarget(std::string path, StreamPicture& picture)
    : path_(std::move(path)), picture_(picture), spool_(openSpool()) {}

PreviewPrinterTarget::~PreviewPrinterTarget() { ::close(spool_); }

void PreviewPrinterTarget::write(std::span<const std::uint8_t> bytes) {
  if (!inJob_) {
    const off_t end = ::lseek(spool_, 0, SEEK_END);
    jobStart_ = end > 0 ? end : 0;
    inJob_ = true;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(spool_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      dropJob();
      throw Error(err::DeviceIoError, "Cannot keep the printed labels in " + spoolDirectory() +
                                          ": " + std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  changed_ = changed_ || !bytes.empty();
}

void PreviewPrinterTarget::endJob() {
  inJob_ = false;
  if (!changed_) return;
  if (::lseek(spool_, 0, SEEK_SET) != 0) {
    dropJob();
    throw Error(err::DeviceIoError);
  }
  try {
    picture_.draw(spool_, path_);
  } catch (...) {
    // The picture stays as it was before this print, and so does what the
    // next one is drawn from.
    dropJob();
    throw;
  }
  // Later jobs go on at the end, however far the picture read.
  if (::lseek(spool_, 0, SEEK_END) < 0) throw Error(err::DeviceIoError);
  changed_ = false;
}

void PreviewPrinterTarget::abortJob() noexcept { inJob_ = false; }

void PreviewPrinterTarget::dropJob() noexcept {
  inJob_ = false;
  if (::ftruncate(spool_, jobStart_) == 0) changed_ = false;
  ::lseek(spool_, 0, SEEK_END);
}

}  // namespace varnello
