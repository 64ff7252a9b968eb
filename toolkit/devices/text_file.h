#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace varnello {

// Sequential text files as DOS programs know them: lines end in CR LF, and
// every failure is an Error carrying the system's file error number. Names are
// plain names in the current directory, in code page 850, and stand for the
// file whose name differs from them at most in case, as on DOS: the name on
// disk is in the locale's character set. A name that is empty or holds "/",
// NUL, a control character or one of * ? : < > | \ " is a bad file name (64).
// No file stays open after close() or a failure.

// The error number of a failed file operation's errno.
int FileErrorNumber(int errnoValue);

// Throws Error(64) unless `name` can name a file in the current directory.
void CheckFileName(const std::string& name);

// The name on disk of the file `name` stands for: the entry of exactly that
// name, else the first (in the file list's order) whose name differs only in
// case, else the name a new file gets. Error(64) when `name` is a bad file
// name or has a character the locale's character set lacks.
std::string ResolveFileName(const std::string& name);

// Removes the file `name` stands for; "*" and "?" are no patterns, so a name
// holding them, or any character a DOS name cannot hold, names no file (53).
// A file the user may not write is not removed (75).
void DeleteFile(const std::string& name);

// Removes what saves of ours left in the current directory when they were
// killed between naming their temporary and renaming it over the file
// (".HOME.LBL.tmpAb12Cd"): regular files of the user's that carry such a
// name and were last changed more than `age` ago, so that a save under way
// in another run keeps its own.
void RemoveLeftTemporaries(std::chrono::seconds age);

// Called while a long read goes on; it ends the read by throwing (a signal
// asked the program to end).
using StopCheck = std::function<void()>;

class TextInput {
 public:
  // Which names it takes: a plain name in the current directory, as the
  // screen's files have (resolved as above), or any path, as a file named on a
  // command line (taken byte for byte).
  enum class Names { CurrentDirectory, AnyPath };

  // Opens an existing file: 53 when there is none, 75 for a directory, 54
  // for anything else that is not a regular file (a FIFO, a device), which is
  // never read. `stop` is called before each block is read.
  explicit TextInput(const std::string& name, Names names = Names::CurrentDirectory,
                     StopCheck stop = {});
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
  // line end (CR and the LF right after it, or an LF alone) are passed over;
  // an LF ends the item as a CR does. 62 when the file ends before the item
  // starts; 6 when the item with the blanks around it takes more than `limit`
  // bytes, which no number in range needs.
  std::string readItem(std::size_t limit = std::numeric_limits<std::size_t>::max());
  // An item as a 16-bit integer: an optional sign and decimal digits. 13 for
  // any other item, 6 for a value outside -32768..32767.
  std::int16_t readInteger(std::size_t limit = std::numeric_limits<std::size_t>::max());

  void close() noexcept;

 private:
  // The next byte, or -1 at the end of the file; reads through a fixed buffer.
  int peek();
  int get();

  // The line after the first `keep` bytes: passed over a block at a time.
  void skipLineRest(bool& afterLf);
  // The first byte from `at` on in the block that is no NUL, or the block's end.
  std::size_t nextNonNul(std::size_t at) const;

  StopCheck stop_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
};

// A file being written. The bytes go to a file without a name in the same
// directory (O_TMPFILE), which close() links under a temporary name and renames
// over the old one: until then, and whatever fails, the old file stays as it
// was, and a program killed meanwhile leaves nothing behind. Where the file
// system cannot make unnamed files, the temporary is named from the start, and
// the next save of the same file removes such leftovers of ours.
class TextOutput {
 public:
  // 75 when a directory stands in the file's place or the file may not be
  // written by the user, 76 when the current directory no longer exists.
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
  // Gives the unnamed file its temporary name.
  void linkUnnamed();

  std::string name_;  // on disk
  std::string tempPrefix_;
  std::string tempName_;  // empty while the file has no name
  int fd_ = -1;
  int failure_ = 0;
  std::vector<char> buffer_;
};

}  // namespace varnello
