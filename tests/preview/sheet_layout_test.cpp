#include "preview/sheet_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "stock/stock_files.h"
#include "stock/stock_table.h"

namespace varnello {
namespace {

constexpr double Mm = 1 / 25.4;

Stock shipped(const char* name) {
  StockTable table;
  EXPECT_TRUE(table.read(shippedStockTable(), "stocks").empty());
  return *table.find(name);
}

TEST(SheetLayout, EachLabelGoesIntoTheNextCellFromTheFirstCellOn) {
  struct Case {
    const char* stock;
    int firstCell;
    std::int64_t label;
    std::int64_t page;
    int number;
    double left;
    double top;
  };
  // By hand from the datasheets: L7160 cells 66 mm apart across from 7.2 mm,
  // 38.1 mm down from 15.1 mm; 5160 2.75 in across from 3/16 in, 1 in down
  // from 1/2 in.
  const std::vector<Case> cases = {
      {"avery-l7160", 1, 0, 0, 1, 7.2 * Mm, 15.1 * Mm},
      {"avery-l7160", 5, 0, 0, 5, (7.2 + 66) * Mm, (15.1 + 38.1) * Mm},
      {"avery-l7160", 5, 16, 0, 21, (7.2 + 132) * Mm, (15.1 + 6 * 38.1) * Mm},
      {"avery-l7160", 5, 17, 1, 1, 7.2 * Mm, 15.1 * Mm},
      {"avery-l7160", 5, 38, 2, 1, 7.2 * Mm, 15.1 * Mm},
      {"avery-5160", 1, 29, 0, 30, 3.0 / 16 + 5.5, 9.5},
      {"avery-5160", 30, 1, 1, 1, 3.0 / 16, 0.5},
      {"avery-5163", 1, 3, 0, 4, 5.0 / 32 + 4 + 3.0 / 16, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stock) + " from cell " + std::to_string(c.firstCell) + ", label " +
                 std::to_string(c.label));
    const SheetLayout layout(shipped(c.stock), c.firstCell);
    const SheetLayout::Cell cell = layout.cell(c.label);
    EXPECT_EQ(cell.page, c.page);
    EXPECT_EQ(cell.number, c.number);
    EXPECT_NEAR(cell.left, c.left, 1e-9);
    EXPECT_NEAR(cell.top, c.top, 1e-9);
  }
}

TEST(SheetLayout, EachPrintOfAStreamBeginsOnAFreshSheet) {
  // Three labels from cell 20 of an L7160 (21 cells), then a print of two.
  const SheetLayout layout(shipped("avery-l7160"), 20, {0, 3});
  const std::vector<std::pair<std::int64_t, int>> expected = {{0, 20}, {0, 21}, {1, 1}, {2, 1}, {2, 2}};
  for (std::int64_t label = 0; label < 5; ++label) {
    SCOPED_TRACE(label);
    EXPECT_EQ(layout.cell(label).page, expected[static_cast<std::size_t>(label)].first);
    EXPECT_EQ(layout.cell(label).number, expected[static_cast<std::size_t>(label)].second);
  }
}

TEST(SheetLayout, TheReadingPutsTheMarginAnInsetIntoACellOfTheCellsSize) {
  const SheetLayout layout(shipped("avery-l7163"), 1);
  const LabelStock& reading = layout.reading();
  EXPECT_NEAR(reading.width, 99.1 * Mm, 1e-9);
  EXPECT_NEAR(reading.height, 38.1 * Mm, 1e-9);
  EXPECT_EQ(reading.pitch, 1);
  // The set-up sequence's margin, 10 columns of 10 cpi, an eighth of an inch in.
  EXPECT_NEAR(360 - reading.labelLeft(), 0.125 * 360, 1e-9);
  EXPECT_EQ(SheetLayout(shipped("avery-l7163"), 99).firstCell(), 14) << "at most the last cell";
}

}  // namespace
}  // namespace varnello
