/*
 * Gathers all written bytes in an unlinked temporary file and has a StreamPicture draw from it
 * when a job ends. The spool lives as long as the target and is never cut, so each picture covers
 * the earlier jobs too. Writing and drawing share one descriptor and its offset, so endJob rewinds
 * before drawing and returns to the end afterwards.
 */
#include "toolkit/devices/preview_printer_target.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "toolkit/core/error.h"

namespace varnello {

namespace {

// An unnamed file in the temporary directory: nothing is left behind however
// the program ends.
int openSpool() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
  std::string pattern = dir + "/varnello-preview-XXXXXX";
  // mkostemp replaces the X's in place, so the pattern then holds the real name, which unlink
  // needs.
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
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(spool_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Error(err::DeviceIoError);
    done += static_cast<std::size_t>(n);
  }
  changed_ = changed_ || !bytes.empty();
}

void PreviewPrinterTarget::endJob() {
  // With no bytes since the last picture there is nothing new to draw.
  if (!changed_) return;
  if (::lseek(spool_, 0, SEEK_SET) != 0) throw Error(err::DeviceIoError);
  try {
    picture_.draw(spool_, path_);
  } catch (...) {
    ::lseek(spool_, 0, SEEK_END);
    // changed_ is still true here, so the next endJob draws again even if no bytes come in
    // between.
    throw;
  }
  // Later jobs go on at the end, however far the picture read.
  if (::lseek(spool_, 0, SEEK_END) < 0) throw Error(err::DeviceIoError);
  changed_ = false;
}

}  // namespace varnello
