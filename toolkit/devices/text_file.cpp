#include "toolkit/devices/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>
#include <utility>

#include "toolkit/core/control_codes.h"
#include "toolkit/core/error.h"
#include "toolkit/core/file_name_text.h"

namespace varnello {

namespace {

constexpr std::size_t BufferSize = 64 * 1024;

[[noreturn]] void throwErrno() { throw Error(FileErrorNumber(errno)); }

// Creating a file fails with ENOENT only when the directory itself is gone.
int createErrorNumber(int errnoValue) {
  return errnoValue == ENOENT ? err::PathNotFound : FileErrorNumber(errnoValue);
}

// Characters no DOS file name holds, besides "/" and NUL.
bool holdsForbiddenCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F || std::strchr("*?:<>|\\\"", c) != nullptr;
  });
}

bool leavesTheDirectory(std::string_view name) {
  return name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos;
}

// Why an existing entry cannot be read as a text file, or 0 when it can.
int notAFileNumber(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return err::PathFileAccessError;
  if (!S_ISREG(st.st_mode)) return err::BadFileMode;
  return 0;
}

// The user's own right to change the file, not the directory's: on DOS a
// read-only file could be neither replaced nor deleted.
void requireWriteAccess(const std::string& diskName) {
  if (::faccessat(AT_FDCWD, diskName.c_str(), W_OK, AT_EACCESS) != 0) throwErrno();
}

// A temporary of `diskName` is this prefix and six letters or digits.
std::string temporaryPrefix(const std::string& diskName) {
  // The temporary's name stays within the name length limit. Built piece by
  // piece: GCC 12 warns of `"." + string` wrongly at -O3 (-Wrestrict).
  std::string prefix = ".";
  prefix.append(diskName, 0, std::min<std::size_t>(diskName.size(), NAME_MAX - 11));
  prefix.append(".tmp");
  return prefix;
}

constexpr std::size_t TemporarySuffixLength = 6;
constexpr const char* TemporaryAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string temporarySuffix() {
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, std::strlen(TemporaryAlphabet) - 1);
  std::string suffix(TemporarySuffixLength, ' ');
  for (char& c : suffix) c = TemporaryAlphabet[pick(random)];
  return suffix;
}

// What a save of ours killed between creating its named temporary and the
// rename left: regular files of ours that carry the temporary's name.
void removeStaleTemporaries(const std::string& prefix) {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + TemporarySuffixLength || !name.starts_with(prefix)) continue;
    std::string_view suffix = name.substr(prefix.size());
    if (suffix.find_first_not_of(TemporaryAlphabet) != std::string_view::npos) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Whether `name` is the name of a temporary of ours: "." then the file's
// name, ".tmp" and the suffix.
bool isTemporaryName(std::string_view name) {
  constexpr std::string_view Tmp = ".tmp";
  if (name.size() < 2 + Tmp.size() + TemporarySuffixLength || name.front() != '.') return false;
  const std::string_view suffix = name.substr(name.size() - TemporarySuffixLength);
  if (suffix.find_first_not_of(TemporaryAlphabet) != std::string_view::npos) return false;
  return name.substr(0, name.size() - TemporarySuffixLength).ends_with(Tmp);
}

mode_t currentUmask() {
  // The program is single-threaded, so reading the mask this way is safe.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

void RemoveLeftTemporaries(std::chrono::seconds age) {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return;
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = ::readdir(dir)) {
    if (!isTemporaryName(entry->d_name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const auto changed = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    if (now - changed > age) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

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
  if (name.empty() || leavesTheDirectory(name) || holdsForbiddenCharacter(name)) {
    throw Error(err::BadFileName);
  }
}

std::string ResolveFileName(const std::string& name) {
  CheckFileName(name);
  const std::optional<std::string> encoded = fileNameOnDisk(name);
  if (!encoded) throw Error(err::BadFileName);
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return *encoded;
  std::optional<std::string> exact;
  std::optional<std::pair<std::string, std::string>> caseVariant;  // shown name, name on disk
  bool encodedExists = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string disk = entry->d_name;
    if (disk == *encoded) {
      encodedExists = true;
      break;
    }
    const std::optional<std::string> shown = fileNameShown(disk);
    if (!shown) continue;
    if (*shown == name) {
      // A name from an old disk, not valid in the locale, shows as it is.
      if (!exact) exact = disk;
    } else if (sameNameIgnoringCase(*shown, name) &&
               (!caseVariant || fileNameBefore(*shown, caseVariant->first))) {
      caseVariant = {*shown, disk};
    }
  }
  ::closedir(dir);
  if (encodedExists) return *encoded;
  if (exact) return *exact;
  if (caseVariant) return caseVariant->second;
  return *encoded;
}

void DeleteFile(const std::string& name) {
  // Such a name could never have been given to a file: none is found.
  if (!name.empty() && !leavesTheDirectory(name) && holdsForbiddenCharacter(name)) {
    throw Error(err::FileNotFound);
  }
  const std::string disk = ResolveFileName(name);
  struct stat st {};
  if (::lstat(disk.c_str(), &st) != 0) throwErrno();
  // A link is removed, not the file it leads to, so only a file's own
  // permission protects it.
  if (S_ISREG(st.st_mode)) requireWriteAccess(disk);
  if (::unlink(disk.c_str()) != 0) throwErrno();
}

TextInput::TextInput(const std::string& name, Names names, StopCheck stop)
    : stop_(std::move(stop)) {
  if (names == Names::AnyPath && name.empty()) throw Error(err::BadFileName);
  const std::string disk = names == Names::CurrentDirectory ? ResolveFileName(name) : name;
  // A FIFO or a device is refused before it is opened, so that opening has no
  // effect on it...
  struct stat st {};
  if (::stat(disk.c_str(), &st) != 0) throwErrno();
  if (int number = notAFileNumber(st)) throw Error(number);
  // ...and again after, in case the name stands for something else by now;
  // non-blocking so that even then a FIFO cannot hold the program up.
  int fd = ::open(disk.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throwErrno();
  int number = ::fstat(fd, &st) != 0 ? FileErrorNumber(errno) : notAFileNumber(st);
  if (number != 0) {
    ::close(fd);
    throw Error(number);
  }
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
  // A file can be gigabytes long: a signal to end is heeded between blocks.
  if (stop_) stop_();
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
  bool afterLf = false;  // a CR right after LFs (NULs aside) belongs to the line
  for (;;) {
    if (pos_ == len_ && peek() < 0) return line;
    while (pos_ < len_ && line.size() < keep) {
      const char b = buffer_[pos_];
      if (b == CarriageReturn || b == LineFeed) break;
      if (b == '\0') {
        // Dropped, as if it were not there; a sparse file is all NULs.
        pos_ = nextNonNul(pos_);
        continue;
      }
      ++pos_;
      line.push_back(b);
      afterLf = false;
    }
    if (line.size() >= keep) skipLineRest(afterLf);
    if (pos_ == len_) continue;
    const char c = buffer_[pos_++];
    if (c == CarriageReturn && !afterLf) {
      if (peek() == LineFeed) get();
      return line;
    }
    afterLf = c == LineFeed;
    if (line.size() < keep) line.push_back(c);
  }
}

std::size_t TextInput::nextNonNul(std::size_t at) const {
  // Eight bytes at a time: a run of gigabytes goes by at memory speed.
  while (at + sizeof(std::uint64_t) <= len_) {
    std::uint64_t word = 0;
    std::memcpy(&word, buffer_.data() + at, sizeof word);
    if (word != 0) break;
    at += sizeof word;
  }
  while (at < len_ && buffer_[at] == '\0') ++at;
  return at;
}

void TextInput::skipLineRest(bool& afterLf) {
  const char* from = buffer_.data() + pos_;
  const std::size_t size = len_ - pos_;
  const void* cr = std::memchr(from, CarriageReturn, size);
  const std::size_t crAt =
      cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - from) : size;
  const void* lf = std::memchr(from, LineFeed, crAt);
  const std::size_t end =
      lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : crAt;
  // Only NULs keep an LF's hold on the CR that follows them.
  if (afterLf && end > 0 && (from[0] != '\0' || std::memcmp(from, from + 1, end - 1) != 0)) {
    afterLf = false;
  }
  pos_ += end;
}

std::string TextInput::readItem(std::size_t limit) {
  if (fd_ < 0) throw Error(err::BadFileNameOrNumber);
  std::size_t taken = 0;
  auto take = [&] {
    if (++taken > limit) throw Error(err::Overflow);
    return get();
  };
  while (peek() == ' ') take();
  if (peek() < 0) throw Error(err::InputPastEndOfFile);
  std::string item;
  for (int c = peek(); c >= 0 && c != ' ' && c != ',' && c != CarriageReturn && c != LineFeed;
       c = peek()) {
    item.push_back(static_cast<char>(take()));
  }
  while (peek() == ' ') take();
  if (peek() == ',' || peek() == LineFeed) {
    get();
  } else if (peek() == CarriageReturn) {
    get();
    if (peek() == LineFeed) get();
  }
  return item;
}

std::int16_t TextInput::readInteger(std::size_t limit) {
  std::string item = readItem(limit);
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

TextOutput::TextOutput(const std::string& name) : name_(ResolveFileName(name)) {
  mode_t mode = 0644 & ~currentUmask();
  struct stat st {};
  if (::stat(name_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw Error(err::PathFileAccessError);
    if (S_ISREG(st.st_mode)) {
      requireWriteAccess(name_);
      mode = st.st_mode & 07777;
    }
  } else if (errno != ENOENT) {
    throwErrno();
  }
  tempPrefix_ = temporaryPrefix(name_);
  removeStaleTemporaries(tempPrefix_);
  // An unnamed file is linked through /proc at the end; without /proc, or on
  // a file system that cannot make one, the temporary is named from the start.
  int fd = -1;
  if (::access("/proc/self/fd", X_OK) == 0)
    fd = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) {
    std::string temp = tempPrefix_ + "XXXXXX";
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw Error(createErrorNumber(errno));
    tempName_ = temp;
  }
  fd_ = fd;
  if (::fchmod(fd_, mode) != 0) fail(FileErrorNumber(errno));
  buffer_.reserve(BufferSize);
}

void TextOutput::linkUnnamed() {
  std::string self = "/proc/self/fd/";
  self += std::to_string(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = tempPrefix_ + temporarySuffix();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      tempName_ = std::move(temp);
      return;
    }
    if (errno != EEXIST) fail(createErrorNumber(errno));
  }
  fail(err::PathFileAccessError);
}

TextOutput::~TextOutput() { discard(); }

void TextOutput::discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    if (!tempName_.empty()) ::unlink(tempName_.c_str());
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
  if (tempName_.empty()) linkUnnamed();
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
