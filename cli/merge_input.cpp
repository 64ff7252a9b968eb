/*
 * Reads an input in pieces of up to 128 KiB, as often as the caller asks. The first reading goes
 * through the descriptor's own position and, for anything but a seekable regular file, copies each
 * piece to a spool; later readings use explicit offsets into the spool or the file. A reading is
 * rewind(), then next() until it gives an empty piece, and only that end allows another rewind().
 * Each piece is a view into one shared buffer, which the following next() overwrites.
 */
#include "cli/merge_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "cli/command_failure.h"
#include "cli/exit_status.h"
#include "cli/spool_file.h"

namespace varnello {

namespace {

constexpr std::size_t PieceSize = 128 * 1024;

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

MergeInput::MergeInput(const std::string& name, std::function<void()> stopCheck)
    : name_(name == "-" ? "standard input" : name), stopCheck_(std::move(stopCheck)) {
  if (name == "-") {
    fd_ = STDIN_FILENO;
  } else {
    // A FIFO waits for its writer here, as `cat` would; a signal ends the wait.
    while ((fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) < 0 && errno == EINTR) {
      if (stopCheck_) stopCheck_();
    }
    if (fd_ < 0)
      throw CommandFailure(exitstatus::NoInput,
                           "cannot open " + name + ": " + std::strerror(errno));
    // Standard input never sets this, so neither the destructor nor the catch below closes it.
    ownsFd_ = true;
  }
  // The destructor does not run when a constructor throws, so the descriptor has to be closed
  // here.
  try {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) readFailed(errno);
    if (S_ISDIR(info.st_mode))
      throw CommandFailure(exitstatus::NoInput, "cannot read " + name_ + ": it is a directory");
    // Standard input may be a file already read in part: at position 100, every reading starts at
    // byte 100.
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    if (!S_ISREG(info.st_mode) || here < 0) {
      openSpool();
    } else {
      start_ = here;
    }
  } catch (...) {
    if (ownsFd_) ::close(fd_);
    throw;
  }
  buffer_.resize(PieceSize);
}

MergeInput::~MergeInput() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  if (spool_ >= 0) ::close(spool_);
}

void MergeInput::openSpool() {
  const std::string dir = spoolDirectory();
  spool_ = openSpoolFile(dir, "varnello-merge");
  if (spool_ < 0)
    throw CommandFailure(exitstatus::PrinterFault,
                         "cannot keep " + name_ + " in " + dir + ": " + std::strerror(errno));
}

void MergeInput::readFailed(int error) const {
  throw CommandFailure(exitstatus::NoInput, "cannot read " + name_ + ": " + std::strerror(error));
}

void MergeInput::spool(std::string_view piece) {
  while (!piece.empty()) {
    const ssize_t n = ::write(spool_, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) {
      if (stopCheck_) stopCheck_();
      continue;
    }
    // A write that returns 0 sets no errno, so it is reported as a full disk.
    if (n <= 0)
      throw CommandFailure(exitstatus::PrinterFault, "cannot keep " + name_ + " in " +
                                                         spoolDirectory() + ": " +
                                                         std::strerror(n < 0 ? errno : ENOSPC));
    // After a short write, say 100000 of 131072 bytes, the loop goes on with the remaining 31072.
    piece.remove_prefix(static_cast<std::size_t>(n));
  }
}

void MergeInput::read(const PieceHandler& onPiece) {
  rewind();
  for (std::string_view piece = next(); !piece.empty(); piece = next()) onPiece(piece);
}

void MergeInput::rewind() {
  if (!readOnce_) {
    // The first reading has not started, or it must go on where it is: an
    // input read once cannot begin again before it is spooled whole.
    if (firstBegun_) throw std::logic_error("a first reading cannot be begun again");
    return;
  }
  again_ = true;
  // The spool holds only what was read from `start_` on, so its own offsets begin at 0.
  offset_ = spool_ >= 0 ? 0 : start_;
  if (spool_ < 0) {
    struct stat now {};
    if (::fstat(fd_, &now) != 0) readFailed(errno);
    if (!sameFile(now, firstSeen_))
      throw CommandFailure(exitstatus::NoInput, name_ + " changed while it was being read");
  }
}

std::string_view MergeInput::next() {
  // A signal that arrives between two reads interrupts neither, hence a check before each piece as
  // well.
  if (stopCheck_) stopCheck_();
  for (;;) {
    const ssize_t n =
        again_ ? ::pread(spool_ >= 0 ? spool_ : fd_, buffer_.data(), buffer_.size(), offset_)
               : ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) {
      if (stopCheck_) stopCheck_();
      continue;
    }
    if (n < 0) readFailed(errno);
    const std::string_view piece(buffer_.data(), static_cast<std::size_t>(n));
    if (n == 0) {
      if (!again_ && !readOnce_) {
        // Taken at the end of the first reading, for rewind() to compare with; a spooled input
        // needs no such check.
        if (spool_ < 0 && ::fstat(fd_, &firstSeen_) != 0) readFailed(errno);
        readOnce_ = true;
      }
      return piece;
    }
    if (again_) {
      offset_ += n;
    } else {
      firstBegun_ = true;
      if (spool_ >= 0) spool(piece);
    }
    return piece;
  }
}

}  // namespace varnello
