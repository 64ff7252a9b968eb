/*
 * Splits text at line feeds and fills each paragraph's lines greedily, cutting at blanks where it
 * can.
 */
#include "toolkit/core/word_wrap.h"

#include <algorithm>

namespace varnello {

std::vector<std::string> wordWrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  // A width of 0 would never advance, and a negative one would turn huge in the cast.
  if (width <= 0) return lines;
  auto w = static_cast<std::size_t>(width);
  std::size_t start = 0;
  while (true) {
    // Empty text gives one empty line, and a line feed at the end adds one.
    std::size_t breakAt = text.find('\n', start);
    std::string paragraph =
        text.substr(start, breakAt == std::string::npos ? std::string::npos : breakAt - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    // A paragraph that fits keeps every blank it has.
    std::size_t pos = 0;
    if (paragraph.size() <= w) {
      lines.push_back(paragraph);
      pos = paragraph.size();
    }
    while (pos < paragraph.size()) {
      std::size_t cut = std::min(pos + w, paragraph.size());
      if (cut < paragraph.size() && paragraph[cut] != ' ') {
        // Back to the last blank, unless a word longer than the line is cut.
        std::size_t blank = paragraph.rfind(' ', cut - 1);
        // A blank at `pos` itself is no place to cut: the line would be empty and `pos` might not
        // move.
        if (blank != std::string::npos && blank > pos) cut = blank;
      }
      std::string line = paragraph.substr(pos, cut - pos);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      // A paragraph of blanks wider than the line ends up as a single empty line.
      lines.push_back(line);
      pos = cut;
      while (pos < paragraph.size() && paragraph[pos] == ' ') ++pos;
    }
    if (breakAt == std::string::npos) break;
    start = breakAt + 1;
  }
  return lines;
}

}  // namespace varnello
