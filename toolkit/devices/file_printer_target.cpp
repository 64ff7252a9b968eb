#include "toolkit/devices/file_printer_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "toolkit/core/error.h"
#include "toolkit/devices/descriptor_output.h"

namespace varnello {

namespace {

// A FIFO read by a printer program has a printer's faults: nobody reading is
// no printer there, a reader gone is a printer switched off. Everything else
// is a file's fault and is told in the system's words.
bool isPrinterFault(int error) {
  return error == ENXIO || error == ENODEV || error == EPIPE || error == ETIMEDOUT;
}

int errorNumber(int error) {
  switch (error) {
    case ENOENT:  // a missing directory on the way
    case ENOTDIR:
    case ENXIO:  // a FIFO nobody reads
    case ENODEV:
      return err::DeviceUnavailable;
    case EPIPE:  // the reader of a FIFO went away
      return err::DeviceFault;
    case ETIMEDOUT:
      return err::DeviceTimeout;
    default:  // a full disk is no lack of paper
      return err::DeviceIoError;
  }
}

}  // namespace

namespace {

// Only a guess at what the path will be when it is opened, which decides
// nothing but the size of the writes.
std::size_t blockSizeFor(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return errno == ENOENT ? FilePrinterTarget::RegularFileBlockSize
                           : PrinterTarget::DefaultBlockSize;
  return S_ISREG(info.st_mode) ? FilePrinterTarget::RegularFileBlockSize
                               : PrinterTarget::DefaultBlockSize;
}

}  // namespace

FilePrinterTarget::FilePrinterTarget(std::string path, std::uint64_t roomStep)
    : path_(std::move(path)),
      blockSize_(path_ == StandardOutput ? RegularFileBlockSize : blockSizeFor(path_)),
      roomStep_(roomStep) {
  ignoreBrokenPipes();
}

FilePrinterTarget::~FilePrinterTarget() { abortJob(); }

// A copy of the descriptor, so that the end of a job leaves standard output
// open. A pipe is written without blocking, as a FIFO is, until the job
// ends; a terminal or a file keeps its flags, which others share.
void FilePrinterTarget::openStandardOutput() {
  fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd_ < 0) fault("Cannot write", errno);
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISFIFO(info.st_mode)) {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0)
      restoreFlags_ = flags;
  }
}

void FilePrinterTarget::close() noexcept {
  if (restoreFlags_ >= 0) ::fcntl(fd_, F_SETFL, restoreFlags_);
  restoreFlags_ = -1;
  ::close(fd_);
  fd_ = -1;
}

void FilePrinterTarget::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) {
    // Non-blocking, so that a FIFO without a reader fails at once (ENXIO)
    // instead of holding the program up.
    if (path_ == StandardOutput)
      openStandardOutput();
    else
      fd_ = ::open(path_.c_str(),
                   O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) fault("Cannot open", errno);
    struct stat info {};
    const bool known = ::fstat(fd_, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) expected_ = 0;
    fifo_ = known && S_ISFIFO(info.st_mode);
    jobTaken_ = 0;
    end_ = roomEnd_ = static_cast<std::uint64_t>(info.st_size);
  }
  while (expected_ > 0 && end_ + bytes.size() > roomEnd_) makeRoom();
  std::uint64_t written = 0;
  int error = 0;
  try {
    error = writeAllBytes(fd_, bytes, false, noProgressTimeout(), waitHook(), written);
  } catch (...) {
    jobTaken_ += written;  // a stop while the printer was slow: what went out counts
    throw;
  }
  jobTaken_ += written;
  end_ += written;
  if (error != 0) fault("Cannot write", error);
}

// Space the file system allocates as the bytes come costs more than space
// allocated beforehand, a step at a time. Where it cannot be had (another
// file system, a full disk) the bytes go in as they come, and a full disk
// says so then.
void FilePrinterTarget::makeRoom() {
  const std::uint64_t step = std::min<std::uint64_t>(expected_, roomStep_);
  if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(roomEnd_),
                  static_cast<off_t>(step)) != 0) {
    expected_ = 0;
    return;
  }
  roomEnd_ += step;
  expected_ -= step;
}

void FilePrinterTarget::fault(const char* doing, int error) {
  abortJob();
  // Standard output's reader that went away is no printer switched off.
  const bool standardOutput = path_ == StandardOutput;
  if (isPrinterFault(error) && !(standardOutput && error == EPIPE)) throw Error(errorNumber(error));
  // Only `varnello print` writes to standard output, and says why there.
  if (standardOutput)
    throw Error::withCause(error == EPIPE ? err::DeviceIoError : errorNumber(error),
                           std::string(doing) + " standard output: " + std::strerror(error));
  throw Error(errorNumber(error), std::string(doing) + " " + path_ + ": " + std::strerror(error));
}

void FilePrinterTarget::endJob() {
  expected_ = 0;
  if (fd_ < 0) return;
  if (restoreFlags_ >= 0) ::fcntl(fd_, F_SETFL, restoreFlags_);
  restoreFlags_ = -1;
  const int result = ::close(fd_);
  fd_ = -1;
  // A file system that writes late (NFS, a full disk) tells it here.
  if (result != 0 && errno != EINTR) fault("Cannot write", errno);
}

void FilePrinterTarget::abortJob() noexcept {
  expected_ = 0;
  if (fd_ < 0) return;
  // What the FIFO's reader has not read yet it never gets: so it is not
  // counted as taken, and a print that goes on sends it again, once.
  if (fifo_) {
    const int reader = openPipeReader(fd_);
    if (reader >= 0) {
      jobTaken_ -= std::min(drainPipe(reader), jobTaken_);
      ::close(reader);
    }
  }
  close();
}

}  // namespace varnello
