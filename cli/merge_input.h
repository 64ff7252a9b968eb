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

  // Every byte of the input in order, in pieces. The first reading reads the
  // input; every later one the same bytes again. Throws CommandFailure: 66
  // for a failed read, or a file that changed since the first reading; 74
  // when the spool cannot be written.
  void read(const PieceHandler& onPiece);

 private:
  void readFirst(const PieceHandler& onPiece);
  void readAgain(const PieceHandler& onPiece);
  void openSpool();
  void spool(std::string_view piece);
  [[noreturn]] void readFailed(int error) const;

  std::string name_;
  int fd_ = -1;
  bool ownsFd_ = false;
  int spool_ = -1;
  off_t start_ = 0;  // where the input began (standard input may be past its start)
  bool readOnce_ = false;
  struct stat firstSeen_ {};
  std::vector<char> buffer_;
  std::function<void()> stopCheck_;
};

}  // namespace varnello
