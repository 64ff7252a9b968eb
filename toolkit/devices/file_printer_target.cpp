#include "toolkit/devices/file_printer_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "toolkit/core/error.h"
#include "toolkit/devices/descriptor_output.h"

namespace varnello {

namespace {

int openErrorNumber(int error) {
  switch (error) {
    case ENOENT:  // a missing directory on the way
    case ENOTDIR:
    case ENXIO:  // a FIFO nobody reads
    case ENODEV:
      return err::DeviceUnavailable;
    default:
      return err::DeviceIoError;
  }
}

int writeErrorNumber(int error) {
  switch (error) {
    case EPIPE:  // the reader of a FIFO went away: for the user, the printer is gone
      return err::DeviceFault;
    case ETIMEDOUT:
      return err::DeviceTimeout;
    default:  // a full disk is no lack of paper
      return err::DeviceIoError;
  }
}

}  // namespace

FilePrinterTarget::FilePrinterTarget(std::string path) : path_(std::move(path)) {
  ignoreBrokenPipes();
}

FilePrinterTarget::~FilePrinterTarget() { abortJob(); }

void FilePrinterTarget::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) {
    // Non-blocking, so that a FIFO without a reader fails at once (ENXIO)
    // instead of holding the program up.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                 0666);
    if (fd_ < 0) throw Error(openErrorNumber(errno));
  }
  if (const int error = writeAllBytes(fd_, bytes, false, waitHook())) fail(writeErrorNumber(error));
}

void FilePrinterTarget::endJob() {
  if (fd_ < 0) return;
  const int result = ::close(fd_);
  fd_ = -1;
  if (result != 0 && errno != EINTR) throw Error(err::DeviceIoError);
}

void FilePrinterTarget::abortJob() noexcept {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace varnello
