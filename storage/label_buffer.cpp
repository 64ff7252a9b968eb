/*
 * Holds the label as ten fixed arrays of 40 bytes and turns line numbers from 1 into array indexes
 * in one checked place, at(). Text of any length enters through store(), which cuts or fills it,
 * while setLine() takes exactly one line's bytes. The free functions at the end hand their work to
 * the buffer.
 */
#include "storage/label_buffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace varnello {

LabelBuffer::LabelBuffer() { blank(); }

LabelBuffer& LabelBuffer::operator=(const LabelBuffer& other) {
  for (std::size_t n = 0; n < lines_.size(); ++n) lines_[n] = other.lines_[n];
  return *this;
}

std::array<char, LabelBuffer::LineLength>& LabelBuffer::at(int n) {
  if (n < 1 || n > LineCount) throw std::out_of_range("label line " + std::to_string(n));
  return lines_[static_cast<std::size_t>(n - 1)];
}

const std::array<char, LabelBuffer::LineLength>& LabelBuffer::at(int n) const {
  if (n < 1 || n > LineCount) throw std::out_of_range("label line " + std::to_string(n));
  return lines_[static_cast<std::size_t>(n - 1)];
}

// The view points into the buffer: it shows later changes and must not outlive it.
std::string_view LabelBuffer::line(int n) const {
  const auto& l = at(n);
  return {l.data(), l.size()};
}

std::string_view LabelBuffer::lines(int first, int last) const {
  static_assert(sizeof(lines_) == LineCount * LineLength, "the lines lie end to end");
  if (last < first) throw std::out_of_range("label lines " + std::to_string(first) + " to " +
                                            std::to_string(last));
  // Checks the upper end, as at(first) does the lower: lines(6, 10) is 200 bytes, lines(6, 11)
  // throws.
  at(last);
  return {at(first).data(), static_cast<std::size_t>(last - first + 1) * LineLength};
}

void LabelBuffer::setLine(int n, std::string_view bytes) {
  if (bytes.size() != LineLength) {
    throw std::invalid_argument("a label line is 40 bytes, not " + std::to_string(bytes.size()));
  }
  std::copy(bytes.begin(), bytes.end(), at(n).begin());
}

void LabelBuffer::clearToZero() {
  for (auto& l : lines_) l.fill('\0');
}

void LabelBuffer::blank() {
  for (auto& l : lines_) l.fill(' ');
}

void LabelBuffer::store(int n, std::string_view text) {
  auto& line = at(n);
  // Blanks go in first, so a shorter text leaves nothing of the old line behind it.
  line.fill(' ');
  std::memcpy(line.data(), text.data(), std::min(text.size(), line.size()));
}

void storeLine(LabelBuffer& buffer, int n, std::string_view text) { buffer.store(n, text); }

std::string showLine(const LabelBuffer& buffer, int n) { return std::string(buffer.line(n)); }

void BlankLabel(LabelBuffer& buffer) { buffer.blank(); }

}  // namespace varnello
