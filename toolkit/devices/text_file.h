#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace varnello {

// Sequential text files as DOS programs know them: lines end in CR LF, and
// every failure is an Error carrying the system's file error number. Names are
// plain names in the current directory; a name that is empty or holds "/" or
// NUL is a bad file name (64). No file stays open after close() or a failure.

// The error number of a failed file operation's errno.
int FileErrorNumber(int errnoValue);

// Throws Error(64) unless `name` names a file in the current directory.
void CheckFileName(const std::string& name);

// Removes the file of exactly that name; "*" and "?" are no patterns.
void DeleteFile(const std::string& name);

class TextInput {
 public:
  // Which names it takes: a plain name in the current directory, as the
  // screen's files have, or any path, as a file named on a command line.
  enum class Names { CurrentDirectory, AnyPath };

  // Opens an existing file: 53 when there is none, 75 for a directory.
  explicit TextInput(const std::string& name, Names names = Names::CurrentDirectory);
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The end-of-file test: no byte is left.
  bool atEnd();

  // One text line: the bytes up to the next CR, which ends it, and an LF right
  // after that CR is passed over with it. An LF elsewhere belongs to the line,
  // and so does a CR right after such LFs. NUL bytes are dropped; the last line
  // may end without CR. At most `keep` bytes of the line are returned, but the
  // whole line is consumed. 62 when no byte is left.
  std::string readLine(std::size_t keep = std::numeric_limits<std::size_t>::max());

  // One item of a list of numbers: blanks before it skipped, the item ending
  // at a blank, comma or CR; after it further blanks, then one comma or one
  // line end (CR and the LF right after it) are passed over. 62 when the file
  // ends before the item starts.
  std::string readItem();
  // An item as a 16-bit integer: an optional sign and decimal digits. 13 for
  // any other item, 6 for a value outside -32768..32767.
  std::int16_t readInteger();

  void close() noexcept;

 private:
  // The next byte, or -1 at the end of the file; reads through a fixed buffer.
  int peek();
  int get();

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
};

// A file being written. The bytes go to a temporary file beside it, which
// close() renames over the old one: until then, and whatever fails, the old
// file stays as it was, and the temporary is removed.
class TextOutput {
 public:
  // 75 when a directory stands in the file's place, 76 when the current
  // directory no longer exists.
  explicit TextOutput(const std::string& name);
  // Without close() nothing replaces the old file.
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The bytes, then CR LF.
  void writeLine(std::string_view bytes);
  // A blank or "-", the digits, a blank, CR LF.
  void writeIntegerLine(long long value);
  // Puts the file in place. After a failure this throws that failure again, so
  // that a failed file is never reported as saved.
  void close();

 private:
  void append(std::string_view bytes);
  void flush();
  // Removes the temporary, remembers `number` and throws it.
  [[noreturn]] void fail(int number);
  void discard() noexcept;

  std::string name_;
  std::string tempName_;
  int fd_ = -1;
  int failure_ = 0;
  std::vector<char> buffer_;
};

}  // namespace varnello
