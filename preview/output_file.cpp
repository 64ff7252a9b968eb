/*
 * Writes a picture straight to standard output or into a temporary file that takes the final name
 * at commit(). Calls to write() may follow each other freely, and commit() comes last. Destroying
 * the object without it removes the temporary file.
 */
#include "preview/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varnello {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (path_ == "-") {
    fd_ = STDOUT_FILENO;
    return;
  }
  // Being in the same directory, the temporary file can be renamed onto the target in one step.
  temporary_ = path_ + ".XXXXXX";
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    temporary_.clear();
    fail("cannot write", errno);
  }
  // A picture is for reading by everyone the umask allows, as any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::fail(const std::string& doing, int error) {
  throw PreviewWriteError(doing + " '" + path_ + "': " + std::strerror(error), error);
}

void OutputFile::write(const void* bytes, std::size_t count) {
  const auto* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t written = ::write(fd_, at, count);
    if (written < 0) {
      // An interrupted call is repeated, and a partial write continues with the remaining bytes.
      if (errno == EINTR) continue;
      fail("cannot write", errno);
    }
    at += written;
    count -= static_cast<std::size_t>(written);
  }
}

void OutputFile::commit() {
  if (fd_ == STDOUT_FILENO) return;
  const int fd = fd_;
  // Cleared before closing, so the destructor does not close the descriptor a second time if this
  // fails. The rename waits for a successful close, which can still report a write error.
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot write", errno);
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) fail("cannot replace", errno);
  committed_ = true;
}

}  // namespace varnello
