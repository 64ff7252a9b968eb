#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnello {

// Which columns of a merge file make the label lines, in order: every column
// as it stands, or what `--fields` names, by number (2,4,5) or, with a header,
// by name (name,street,city).
class FieldSelection {
 public:
  static constexpr std::size_t MaxFields = 5;

  // Every column, in the order of the file.
  FieldSelection() = default;
  // Throws std::invalid_argument with the reason when `list` is not a list of at
  // most five numbers from 1 or names.
  static FieldSelection parse(std::string_view list);

  bool everyColumn() const { return items_.empty(); }
  bool usesNames() const;
  // Turns names into columns by the header (case is ignored). Returns what
  // does not match, one text per name; empty when all did.
  std::vector<std::string> resolve(std::span<const std::string> header);
  // The chosen columns, counting from 0; only once resolved when names are used.
  const std::vector<std::size_t>& columns() const { return columns_; }

 private:
  struct Item {
    std::optional<std::size_t> column;  // from 0
    std::string name;
  };
  std::vector<Item> items_;
  std::vector<std::size_t> columns_;
};

}  // namespace varnello
