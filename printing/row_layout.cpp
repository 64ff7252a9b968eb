#include "printing/row_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "printing/upper_case.h"
#include "storage/label_buffer.h"

namespace varnello {

namespace {

constexpr int ColumnsPerInch = 10;
// The left margin the set-up sequence sets, ESC "l" 10.
constexpr int MarginColumns = 10;
constexpr std::size_t LineLength = LabelBuffer::LineLength;

}  // namespace

std::uint64_t RowLayout::rowBytes() const {
  const auto lineBytes = static_cast<std::uint64_t>(lineWidth()) + 2;
  return LabelLines * lineBytes + static_cast<std::uint64_t>(std::max(0, linesPerLabel - LabelLines)) * 2;
}

RowLayout RowLayout::of(const Stock& stock, int streamWidth) {
  RowLayout layout;
  layout.across = stock.across;
  layout.linesPerLabel = static_cast<int>(std::lround(stock.pitchDown * 6));
  for (int k = 0; k < stock.across; ++k)
    layout.columns.push_back(
        static_cast<int>(std::lround(k * stock.acrossPitch() * ColumnsPerInch)));
  for (int k = 0; k + 1 < stock.across; ++k)
    layout.widths.push_back(std::min<int>(LineLength, layout.columns[k + 1] - layout.columns[k]));
  // The printer's line holds the stream's columns less the left margin's:
  // the last label's line stops at its end, before the printer wraps it.
  layout.widths.push_back(std::clamp<int>(streamWidth - MarginColumns - layout.columns.back(), 0,
                                          static_cast<int>(LineLength)));
  return layout;
}

void composeRow(const RowLayout& layout, const std::vector<std::string_view>& labels, bool upper,
                std::string& out) {
  const auto width = static_cast<std::size_t>(layout.lineWidth());
  out.assign(LabelLines * (width + 2) +
                 static_cast<std::size_t>(std::max(0, layout.linesPerLabel - LabelLines)) * 2,
             ' ');
  char* line = out.data();
  for (int n = 0; n < LabelLines; ++n, line += width + 2) {
    for (std::size_t k = 0; k < labels.size() && k < layout.columns.size(); ++k) {
      if (labels[k].empty()) continue;
      const char* text = labels[k].data() + static_cast<std::size_t>(n) * LineLength;
      char* at = line + layout.columns[k];
      const auto count = static_cast<std::size_t>(layout.widths[k]);
      for (std::size_t i = 0; i < count; ++i) {
        // Punctuation blanked to 0 prints as a space: the byte 0 does not
        // move the head, and would pull every label to its right a column in.
        const char c = text[i] == '\0' ? ' ' : text[i];
        at[i] = upper ? upperCase(c) : c;
      }
    }
    line[width] = '\r';
    line[width + 1] = '\n';
  }
  for (; line < out.data() + out.size(); line += 2) {
    line[0] = '\r';
    line[1] = '\n';
  }
}

bool cutAt(std::string_view lines, int width) {
  for (int n = 0; n < LabelLines; ++n) {
    const std::string_view line = lines.substr(static_cast<std::size_t>(n) * LineLength, LineLength);
    if (line.find_first_not_of(' ', static_cast<std::size_t>(width)) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace varnello
