/*
 * Turns a comma-separated list of column numbers and names into column indices counting from 0, in
 * the order of the list. Parsing settles the numbers at once, while names wait until resolve() is
 * given the header. A list that uses names therefore has its final columns only after resolve()
 * has returned no complaints.
 */
#include "cli/field_selection.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace varnello {

namespace {

// Decides between number and name: "12" is a number, while "2a" and "-1" are names.
bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

FieldSelection FieldSelection::parse(std::string_view list) {
  FieldSelection selection;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Catches "", "2,,4" and "2," alike, so a parsed selection is never empty, the state that
    // everyColumn() takes to mean no choice was made.
    if (item.empty()) throw std::invalid_argument("an empty item in the list of fields");
    Item entry;
    if (allDigits(item)) {
      std::size_t number = 0;
      const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), number);
      // An all-digit item can still fail here, by being 0 or too large for size_t.
      if (ec != std::errc() || end != item.data() + item.size() || number == 0)
        throw std::invalid_argument("field numbers count from 1: '" + std::string(item) + "'");
      entry.column = number - 1;
    } else {
      entry.name = std::string(item);
    }
    selection.items_.push_back(std::move(entry));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (selection.items_.size() > MaxFields)
    throw std::invalid_argument("at most 5 fields make a label, not " +
                                std::to_string(selection.items_.size()));
  // A list of numbers alone is ready now: "2,4,5" gives 1, 3, 4.
  for (const Item& item : selection.items_)
    if (item.column) selection.columns_.push_back(*item.column);
  return selection;
}

bool FieldSelection::usesNames() const {
  return std::any_of(items_.begin(), items_.end(), [](const Item& i) { return !i.column; });
}

std::vector<std::string> FieldSelection::resolve(std::span<const std::string> header) {
  std::vector<std::string> unknown;
  // Rebuilt from the items, so numbers keep their place among the names and a second call starts
  // afresh.
  columns_.clear();
  for (const Item& item : items_) {
    if (item.column) {
      columns_.push_back(*item.column);
      continue;
    }
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < header.size(); ++i)
      if (sameName(header[i], item.name)) matches.push_back(i);
    // A name must fit exactly one column; one that fits none or several adds no index, which
    // leaves columns_ shorter than the list.
    if (matches.size() == 1) {
      columns_.push_back(matches.front());
    } else if (matches.empty()) {
      unknown.push_back("no column is named '" + item.name + "'");
    } else {
      unknown.push_back(std::to_string(matches.size()) + " columns are named '" + item.name + "'");
    }
  }
  return unknown;
}

}  // namespace varnello
