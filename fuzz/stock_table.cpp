// The reader of the table of stocks: any ~/.config/varnello/stocks a user
// wrote, or another program left behind.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "stock/stock_files.h"
#include "stock/stock_table.h"

// Reads the fuzzed bytes as a user's table on top of the shipped one. Refused input must leave the
// shipped stocks and default in place; accepted input must give stocks whose names, sizes and
// positions hold together, and reading it once more must change nothing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  using fuzz::require;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  StockTable shipped;
  require(shipped.read(shippedStockTable(), "stocks").empty(), "the shipped table reads");
  // The input is read into a copy, so that shipped stays the baseline for the checks below.
  StockTable table = shipped;
  const std::vector<std::string> problems = table.read(input, "user");
  for (const std::string& problem : problems)
    require(problem.starts_with("user:"), "every problem names the file it is in");
  if (!problems.empty()) {
    require(table.stocks() == shipped.stocks() && table.defaultStock()->name == shipped.defaultStock()->name,
            "a table with problems changes nothing");
    return 0;
  }

  require(table.stocks().size() >= shipped.stocks().size(), "a user's table takes no stock away");
  require(table.defaultStock() != nullptr, "there is always a default stock");
  for (const Stock& stock : table.stocks()) {
    // Compared by address: of two stocks with one name, find could return only one, and the other
    // would fail here.
    require(table.find(stock.name) == &stock, "each stock is found by its name, and only one");
    require(input.find(stock.name) != std::string_view::npos ||
                shipped.find(stock.name) != nullptr,
            "a stock's name is written in a table");
    require(stock.labelWidth > 0 && stock.labelHeight > 0 && stock.pitchDown > 0,
            "labels have a size and a pitch");
    require(stock.pitchDown + 0.01 >= stock.labelHeight, "labels below each other do not overlap");
    require(stock.across >= 1 && stock.across <= 10, "1 to 10 labels across");
    require(stock.gapAcross >= 0 && stock.leftOffset >= 0, "no negative gaps");
    if (stock.kind == StockKind::Sheet) {
      require(stock.rows >= 1 && stock.labelsPerSheet() >= 1, "a sheet holds labels");
      // The pitch counts a gap after the last label too, so one gap is taken off: 3 labels at
      // pitch 2.75, gap 0.25 and offset 0.25 end at 0.25 + 8.25 - 0.25 = 8.25.
      require(stock.leftOffset + stock.across * stock.acrossPitch() - stock.gapAcross <=
                  stock.pageWidth + 0.01,
              "a sheet's labels fit across its page");
      require(stock.topMargin + (stock.rows - 1) * stock.pitchDown + stock.labelHeight <=
                  stock.pageHeight + 0.01,
              "a sheet's labels fit down its page");
    } else {
      // A pitch of 1.5 gives 9 lines and passes; 1.4 gives 8.4, which is 0.4 from a whole number,
      // and fails.
      const double lines = stock.pitchDown * 6;
      require(std::fabs(lines - std::round(lines)) <= 0.011,
              "continuous stock feeds a whole number of lines a label");
    }
    require(!stock.describe().empty(), "every stock can be described");
  }

  // Read again over itself, the table is the same.
  StockTable again = table;
  // The second read meets names the table already holds; it must neither refuse nor add them
  // again.
  require(again.read(input, "user").empty() && again.stocks() == table.stocks(),
          "a table read twice is the table read once");
  require(!table.listing().empty(), "the listing lists");
  return 0;
}
