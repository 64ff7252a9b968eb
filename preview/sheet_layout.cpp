/*
 * Works out which page and cell a label of the reading goes to, from the sheets that earlier
 * prints take up and the label's place in its own print.
 */
#include "preview/sheet_layout.h"

#include <algorithm>
#include <utility>

namespace varnello {

SheetLayout::SheetLayout(const Stock& stock, int firstCell, std::vector<std::int64_t> printStarts)
    : stock_(stock),
      firstCell_(std::clamp(firstCell, 1, std::max(1, stock.labelsPerSheet()))),
      printStarts_(std::move(printStarts)) {
  // cell() reads printStarts_[0] without a check, so the list must begin with a print at label 0.
  if (printStarts_.empty() || printStarts_.front() != 0) printStarts_.insert(printStarts_.begin(), 0);
  reading_.width = stock.labelWidth;
  reading_.height = stock.labelHeight;
  reading_.pitch = ReadingPitch;
  reading_.name = stock.name;
  reading_.leftEdge = Margin - Inset;
}

SheetLayout::Cell SheetLayout::cellOfPage(std::int64_t page, int number) const {
  Cell cell;
  cell.page = page;
  cell.number = number;
  const int row = (number - 1) / stock_.across;
  const int column = (number - 1) % stock_.across;
  cell.left = stock_.leftOffset + column * stock_.acrossPitch();
  cell.top = stock_.topMargin + row * stock_.pitchDown;
  return cell;
}

SheetLayout::Cell SheetLayout::cell(std::int64_t label) const {
  const std::int64_t perPage = std::max(1, cellsPerPage());
  // The sheets of the prints before this label's.
  std::int64_t pages = 0;
  std::size_t print = 0;
  while (print + 1 < printStarts_.size() && printStarts_[print + 1] <= label) {
    // With 10 cells a page, firstCell 4 and a second print starting at label 12, the first print
    // uses 12 + 3 = 15 cells, rounded up to 2 pages; label 12 then goes to page 2, cell 1.
    const std::int64_t used = printStarts_[print + 1] - printStarts_[print] + (print == 0 ? firstCell_ - 1 : 0);
    pages += (used + perPage - 1) / perPage;
    ++print;
  }
  const std::int64_t index = label - printStarts_[print] + (print == 0 ? firstCell_ - 1 : 0);
  return cellOfPage(pages + index / perPage, static_cast<int>(index % perPage) + 1);
}

}  // namespace varnello
