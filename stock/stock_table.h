#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stock/stock.h"

namespace varnello {

// The stocks a print can be laid out on, read from text: the table shipped
// with the program, then the user's own, whose stocks replace those of the
// same name and add to the rest.
//
// A line is a stock or the default:
//
//   NAME continuous label WxH pitch P [across N] [gap G] [left L]
//   NAME sheet page (letter|a4|WxH) label WxH pitch P across N gap G left L top T rows R
//   default NAME
//
// Lengths are inches ("3.5", "15/16", "1-7/16") or millimetres with "mm"
// after them ("63.5mm", "63.5x38.1mm"); "#" begins a comment.
class StockTable {
 public:
  // Reads the text of a table; `origin` names it in the problems, each
  // "ORIGIN:LINE: what is wrong". A table with problems adds nothing.
  std::vector<std::string> read(std::string_view text, const std::string& origin);

  // In the order they were first given.
  const std::vector<Stock>& stocks() const { return stocks_; }
  // By name, without regard to case; none when there is no such stock.
  const Stock* find(std::string_view name) const;
  // The stock used where none is chosen: the last `default` read, else the
  // first stock.
  const Stock* defaultStock() const;

  // The table as `varnello --list-stocks` shows it, a stock a line.
  std::string listing() const;

  static constexpr std::size_t MaxNameLength = 64;

 private:
  std::vector<Stock> stocks_;
  std::string defaultName_;
};

// A length as the table writes it: inches, or millimetres with "mm"; none
// for anything else or anything not positive (zero too where `zero`).
std::optional<double> parseStockLength(std::string_view text, bool zero = false);

}  // namespace varnello
