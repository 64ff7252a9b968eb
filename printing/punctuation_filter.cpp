#include "printing/punctuation_filter.h"

namespace varnello {

void BlankPunctuation(LabelBuffer& buffer, int first, int last) {
  for (int n = first; n <= last; ++n) {
    std::string line(buffer.line(n));
    for (char& c : line) {
      if (isBlankedPunctuation(c)) c = '\0';
    }
    buffer.setLine(n, line);
  }
}

}  // namespace varnello
