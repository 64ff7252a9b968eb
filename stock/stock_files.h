#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stock/stock_table.h"

namespace varnello {

// The table shipped with the program (stock/stocks.txt, built in).
std::string_view shippedStockTable();

// The user's own table: $XDG_CONFIG_HOME/varnello/stocks, else
// $HOME/.config/varnello/stocks; none where neither variable is set.
std::optional<std::string> userStockFile();

struct LoadedStocks {
  StockTable table;
  // Each "FILE:LINE: what is wrong", or why the user's file cannot be read;
  // the table is then the shipped one alone.
  std::vector<std::string> problems;
};

// The shipped table with the user's read over it. A user's file that is not
// there is no problem.
LoadedStocks loadStockTable();

// The largest user's table read, far beyond any list of stocks.
inline constexpr std::size_t MaxStockFileBytes = 1 << 20;

}  // namespace varnello
