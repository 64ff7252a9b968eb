#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stock/stock.h"

namespace varnello {

// Where the labels of a row of continuous stock print. The printer's left
// margin (the set-up sequence's 10 columns) stands over the first label; the
// label beside it begins a label's width and a gap further on, in columns
// of 10 cpi, the pitch the margin is set in. A later pitch changes every
// column as it changes the margin: the printer moves them, not the bytes.
struct RowLayout {
  int across = 1;
  int linesPerLabel = 6;  // printed lines from one label's top to the next
  // From the left margin, where each label's lines begin, and how many bytes
  // of each 40-byte line print there: up to the next label's column, the
  // last up to the end of the printer's line (its columns less the margin's).
  std::vector<int> columns;
  std::vector<int> widths;

  // The columns of a printed line with a label's line in every place.
  int lineWidth() const { return columns.back() + widths.back(); }
  // The bytes a row takes on the wire: its label lines (each lineWidth()
  // bytes and CR LF), then an empty line for each further line of the pitch.
  std::uint64_t rowBytes() const;

  // The stock's layout on a printer stream `streamWidth` columns wide.
  static RowLayout of(const Stock& stock, int streamWidth);
};

inline constexpr int LabelLines = 5;  // the lines a label holds

// The printed lines of one row: `labels` holds each place's label, its five
// lines of 40 bytes end to end, or nothing for a place left blank; bytes
// past a place's width are cut, each line ends in CR LF, upper-cased when
// `upper`. Replaces what `out` held.
void composeRow(const RowLayout& layout, const std::vector<std::string_view>& labels, bool upper,
                std::string& out);

// Whether any of the label's five lines (40 bytes each, end to end) holds
// more than spaces past `width` bytes: text a place of that width cuts.
bool cutAt(std::string_view lines, int width);

}  // namespace varnello
