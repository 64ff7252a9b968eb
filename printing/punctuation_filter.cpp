/*
 * Blanks punctuation in the buffer, copying out and writing back one line at a time with its full
 * length, zero bytes included.
 */
#include "printing/punctuation_filter.h"

#include <algorithm>
#include <array>

namespace varnello {

void BlankPunctuation(LabelBuffer& buffer, int first, int last) {
  for (int n = first; n <= last; ++n) {
    std::array<char, LabelBuffer::LineLength> line;
    std::ranges::copy(buffer.line(n), line.begin());
    for (char& c : line) {
      if (isBlankedPunctuation(c)) c = '\0';
    }
    buffer.setLine(n, {line.data(), line.size()});
  }
}

}  // namespace varnello
