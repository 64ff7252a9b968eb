#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnello {

// The bytes of a merge: a file, or standard input for "-". They are read
// twice, once to check every record before anything is printed and once to
// print, so that memory does not grow with the input. An input that can be
// read only once (a pipe, a terminal, a FIFO) goes into a spool file in
// $TMPDIR (else /tmp) while it is read first; the spool has no name and goes
// with the process.
class MergeInput {
 public:
  using PieceHandler = std::function<void(std::string_view)>;

  // Throws CommandFailure (no input, 66) when the file cannot be opened or is
  // a directory. `stopCheck` runs when a read is interrupted by a signal.
  MergeInput(const std::string& name, std::function<void()> stopCheck = {});
  ~MergeInput();
  MergeInput(const MergeInput&) = delete;
  MergeInput& operator=(const MergeInput&) = delete;

  // How reports name it: the file name, or "standard input".
  const std::string& name() const { return name_; }
  bool spooled() const { return spool_ >= 0; }

  // Every byte of the input in order, in pieces, for one reading: the first
  // reads the input, every later one the same bytes again. Throws
  // CommandFailure: 66 for a failed read, or a file that changed since the
  // first reading; 74 when the spool cannot be written.
  void read(const PieceHandler& onPiece);

  // The same one piece at a time: rewind() begins a reading, next() gives
  // the next piece of it, empty at its end.
  void rewind();
  std::string_view next();

 private:
  void openSpool();
  void spool(std::string_view piece);
  [[noreturn]] void readFailed(int error) const;

  std::string name_;
  int fd_ = -1;
  bool ownsFd_ = false;
  int spool_ = -1;
  off_t start_ = 0;  // where the input began (standard input may be past its start)
  bool firstBegun_ = false;
  bool readOnce_ = false;  // a whole first reading is done
  bool again_ = false;     // this reading reads the bytes of the first one again
  off_t offset_ = 0;       // where the next piece of a reading again starts
  struct stat firstSeen_ {};
  std::vector<char> buffer_;
  std::function<void()> stopCheck_;
};

}  // namespace varnello
