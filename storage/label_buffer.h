#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace varnello {

// The label as ten lines of exactly 40 bytes, numbered 1 to 10, through which
// it is written to a label file, read back and printed. Lines 1-5 are the
// standard label or the From part, lines 6-10 the To part. A line has no
// terminator: a shorter text is filled out with blanks.
class LabelBuffer {
 public:
  static constexpr int LineCount = 10;
  static constexpr std::size_t LineLength = 40;

  // Starts blank.
  LabelBuffer();
  LabelBuffer(const LabelBuffer&) = default;
  // A block move of the whole label is slow to start; lines go over as
  // the machine's widest moves do.
  LabelBuffer& operator=(const LabelBuffer& other);

  // Line n, 1..10, all 40 bytes; any other n is a programming error
  // (std::out_of_range).
  std::string_view line(int n) const;
  // Lines first..last, 40 bytes each, end to end.
  std::string_view lines(int first, int last) const;
  // Sets line n to `bytes`, which must be exactly 40 bytes long
  // (std::invalid_argument otherwise).
  void setLine(int n, std::string_view bytes);
  // Line n by the store rule (see storeLine).
  void store(int n, std::string_view text);
  // Every byte 0, as printing starts.
  void clearToZero();
  // Every line 40 blanks.
  void blank();

 private:
  std::array<char, LineLength>& at(int n);
  const std::array<char, LineLength>& at(int n) const;

  std::array<std::array<char, LineLength>, LineCount> lines_{};
};

// The store rule: line n receives the first 40 bytes of `text`, blanks after a
// shorter one; leading and trailing blanks stay where they are.
void storeLine(LabelBuffer& buffer, int n, std::string_view text);

// The show rule: all 40 bytes of line n as a text, trailing blanks included.
std::string showLine(const LabelBuffer& buffer, int n);

// Every line becomes a blank line.
void BlankLabel(LabelBuffer& buffer);

}  // namespace varnello
