#include "toolkit/devices/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "toolkit/core/control_codes.h"
#include "toolkit/core/error.h"

namespace varnello {

namespace {

constexpr std::size_t BufferSize = 64 * 1024;

[[noreturn]] void throwErrno() { throw Error(FileErrorNumber(errno)); }

// Creating a file fails with ENOENT only when the directory itself is gone.
int createErrorNumber(int errnoValue) {
  return errnoValue == ENOENT ? err::PathNotFound : FileErrorNumber(errnoValue);
}

mode_t currentUmask() {
  // The program is single-threaded, so reading the mask this way is safe.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

int FileErrorNumber(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return err::FileNotFound;
    case ENOTDIR:
      return err::PathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:  // a name the file system cannot hold, e.g. not UTF-8 where it must be
      return err::BadFileName;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return err::DiskFull;
    case EIO:
      return err::DiskNotReady;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case EROFS:
    case ETXTBSY:
    default:
      // Every other failure gets a number that has a message.
      return err::PathFileAccessError;
  }
}

void CheckFileName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
    throw Error(err::BadFileName);
  }
}

void DeleteFile(const std::string& name) {
  CheckFileName(name);
  if (::unlink(name.c_str()) != 0) throwErrno();
}

TextInput::TextInput(const std::string& name, Names names) {
  if (names == Names::CurrentDirectory) {
    CheckFileName(name);
  } else if (name.empty()) {
    throw Error(err::BadFileName);
  }
  // Non-blocking so that a FIFO without a writer cannot hold the program up.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throwErrno();
  struct stat st {};
  int number = 0;
  if (::fstat(fd, &st) != 0) {
    number = FileErrorNumber(errno);
  } else if (S_ISDIR(st.st_mode)) {
    number = err::PathFileAccessError;
  }
  if (number != 0) {
    ::close(fd);
    throw Error(number);
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  buffer_.resize(BufferSize);
}

TextInput::~TextInput() { close(); }

void TextInput::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ended_ = true;
  buffer_.clear();
  buffer_.shrink_to_fit();
  pos_ = len_ = 0;
}

int TextInput::peek() {
  if (pos_ < len_) return static_cast<unsigned char>(buffer_[pos_]);
  if (ended_) return -1;
  if (fd_ < 0) throw Error(err::BadFileNameOrNumber);
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
      return static_cast<unsigned char>(buffer_[0]);
    }
    if (n == 0) {
      ended_ = true;
      return -1;
    }
    if (errno != EINTR) {
      int number = FileErrorNumber(errno);
      close();
      throw Error(number);
    }
  }
}

int TextInput::get() {
  int c = peek();
  if (c >= 0) ++pos_;
  return c;
}

bool TextInput::atEnd() {
  if (fd_ < 0) throw Error(err::BadFileNameOrNumber);
  return peek() < 0;
}

std::string TextInput::readLine(std::size_t keep) {
  if (atEnd()) throw Error(err::InputPastEndOfFile);
  std::string line;
  bool afterLf = false;  // a CR right after LFs belongs to the line
  for (;;) {
    // Whole runs of ordinary bytes at a time: a long line is one pass over it.
    std::size_t start = pos_;
    while (pos_ < len_) {
      char b = buffer_[pos_];
      if (b == CarriageReturn || b == LineFeed || b == '\0') break;
      ++pos_;
    }
    if (pos_ > start) {
      afterLf = false;
      if (line.size() < keep) {
        line.append(buffer_.data() + start, std::min(pos_ - start, keep - line.size()));
      }
    }
    int c = get();
    if (c < 0) return line;
    if (c == '\0') continue;  // dropped, as if it were not there
    if (c == CarriageReturn && !afterLf) {
      if (peek() == LineFeed) get();
      return line;
    }
    afterLf = c == LineFeed;
    if (line.size() < keep) line.push_back(static_cast<char>(c));
  }
}

std::string TextInput::readItem() {
  if (fd_ < 0) throw Error(err::BadFileNameOrNumber);
  while (peek() == ' ') get();
  if (peek() < 0) throw Error(err::InputPastEndOfFile);
  std::string item;
  for (int c = peek(); c >= 0 && c != ' ' && c != ',' && c != CarriageReturn; c = peek()) {
    item.push_back(static_cast<char>(get()));
  }
  while (peek() == ' ') get();
  if (peek() == ',') {
    get();
  } else if (peek() == CarriageReturn) {
    get();
    if (peek() == LineFeed) get();
  }
  return item;
}

std::int16_t TextInput::readInteger() {
  std::string item = readItem();
  std::size_t i = 0;
  bool negative = false;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
  if (i == item.size()) throw Error(err::TypeMismatch);
  long value = 0;
  for (; i < item.size(); ++i) {
    if (item[i] < '0' || item[i] > '9') throw Error(err::TypeMismatch);
    // Stays far below overflow: the bound stops it just past 32768.
    if (value <= 32768) value = value * 10 + (item[i] - '0');
  }
  if (negative) value = -value;
  if (value < INT16_MIN || value > INT16_MAX) throw Error(err::Overflow);
  return static_cast<std::int16_t>(value);
}

TextOutput::TextOutput(const std::string& name) : name_(name) {
  CheckFileName(name);
  mode_t mode = 0644 & ~currentUmask();
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw Error(err::PathFileAccessError);
    if (S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    throwErrno();
  }
  // The temporary's name stays within the name length limit.
  std::string stem = name.substr(0, std::min<std::size_t>(name.size(), NAME_MAX - 11));
  std::string temp = "." + stem + ".tmpXXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw Error(createErrorNumber(errno));
  tempName_ = temp;
  fd_ = fd;
  if (::fchmod(fd_, mode) != 0) fail(FileErrorNumber(errno));
  buffer_.reserve(BufferSize);
}

TextOutput::~TextOutput() { discard(); }

void TextOutput::discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(tempName_.c_str());
  }
  fd_ = -1;
  buffer_.clear();
}

void TextOutput::fail(int number) {
  discard();
  failure_ = number;
  throw Error(number);
}

void TextOutput::append(std::string_view bytes) {
  if (failure_ != 0) throw Error(failure_);
  if (fd_ < 0) throw Error(err::BadFileNameOrNumber);
  while (!bytes.empty()) {
    std::size_t room = BufferSize - buffer_.size();
    std::size_t n = std::min(room, bytes.size());
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    bytes.remove_prefix(n);
    if (buffer_.size() == BufferSize) flush();
  }
}

void TextOutput::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(FileErrorNumber(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void TextOutput::writeLine(std::string_view bytes) {
  append(bytes);
  append(LineEnd);
}

void TextOutput::writeIntegerLine(long long value) {
  // The magnitude in unsigned arithmetic, so that the lowest value is safe too.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  append(value < 0 ? "-" : " ");
  append(digits);
  append(" \r\n");
}

void TextOutput::close() {
  if (failure_ != 0) throw Error(failure_);
  if (fd_ < 0) return;
  flush();
  // A file system that cannot sync (EINVAL, ENOTSUP) has still taken the
  // bytes; only a real failure to store them stops the save.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP) fail(FileErrorNumber(errno));
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    int number = FileErrorNumber(errno);
    ::unlink(tempName_.c_str());
    failure_ = number;
    throw Error(number);
  }
  if (::rename(tempName_.c_str(), name_.c_str()) != 0) {
    int number = createErrorNumber(errno);
    ::unlink(tempName_.c_str());
    failure_ = number;
    throw Error(number);
  }
  // Makes the new name last; a failure here loses nothing already written.
  int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace varnello
