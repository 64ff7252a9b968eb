#pragma once

#include <cstdint>
#include <vector>

#include "preview/label_stock.h"
#include "stock/stock.h"

namespace varnello {

// A stock of sheets as the preview's reading lays a print on it. The print
// is read as on continuous stock whose labels are the sheet's cells, one
// after the other, each the six lines of a printed label (1 inch); then each
// goes into the next cell of the sheet, row by row across each page, from
// `firstCell` of the first page on (the cells before it are used already).
class SheetLayout {
 public:
  // `printStarts`: where each print of the stream begins, by its first
  // label; each print begins on a fresh sheet, the first at `firstCell`.
  SheetLayout(const Stock& stock, int firstCell, std::vector<std::int64_t> printStarts = {0});

  // The reading's stock: a label a cell, of the cell's size, 1 inch from one
  // to the next; the set-up sequence's left margin (1 inch from the
  // printer's first column) falls an inset into the cell.
  const LabelStock& reading() const { return reading_; }
  const Stock& stock() const { return stock_; }
  int firstCell() const { return firstCell_; }
  int cellsPerPage() const { return stock_.labelsPerSheet(); }

  struct Cell {
    std::int64_t page = 0;  // from 0
    int number = 1;         // on its page, from 1, row by row
    double left = 0;        // inches from the page's left edge
    double top = 0;         // and its top
  };
  // Where label `label` of the reading (from 0) goes.
  Cell cell(std::int64_t label) const;
  // Where cell `number` (from 1) of a page is.
  Cell cellOfPage(std::int64_t page, int number) const;

  static constexpr double Inset = 0.125;  // inches from a cell's left edge to the margin
  static constexpr double ReadingPitch = 1;  // inches: six lines of 1/6 inch
  static constexpr double Margin = 1;        // of the set-up sequence: 10 columns of 10 cpi

 private:
  Stock stock_;
  int firstCell_;
  std::vector<std::int64_t> printStarts_;
  LabelStock reading_;
};

}  // namespace varnello
