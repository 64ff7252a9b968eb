#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace varnello {

// Text that comes in pieces, handed on line by line: each LF ends a line (the
// LF is not part of it), and a line cut between two pieces is joined first.
class LineSplitter {
 public:
  template <typename TakeLine>
  void feed(std::string_view bytes, TakeLine&& takeLine) {
    while (!bytes.empty()) {
      const std::size_t lf = bytes.find('\n');
      if (lf == std::string_view::npos) {
        partial_.append(bytes);
        return;
      }
      if (partial_.empty()) {
        takeLine(bytes.substr(0, lf));
      } else {
        partial_.append(bytes.substr(0, lf));
        const std::string line = std::exchange(partial_, {});
        takeLine(std::string_view(line));
      }
      bytes.remove_prefix(lf + 1);
    }
  }

  // The last line when the text does not end with an LF.
  template <typename TakeLine>
  void finish(TakeLine&& takeLine) {
    if (partial_.empty()) return;
    const std::string line = std::exchange(partial_, {});
    takeLine(std::string_view(line));
  }

 private:
  std::string partial_;  // a line not yet ended
};

}  // namespace varnello
