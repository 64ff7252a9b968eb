#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/field_selection.h"
#include "storage/label_buffer.h"

namespace varnello {

// What is wrong with a record, in the words of its report line after
// "FILE:LINE: ". A warning does not stop the print.
struct RecordProblem {
  bool warning = false;
  std::string text;
};

// A record as label lines: code page 850 bytes, at most 40 of them each.
struct RecordLabel {
  std::array<std::string, FieldSelection::MaxFields> lines;
  std::size_t lineCount = 0;
};

struct RecordCheckOptions {
  // Long fields are cut to 40 characters, with a warning, instead of refused.
  bool truncate = false;
  // The header's names, for the reports; empty without a header.
  std::span<const std::string> header;
};

// Turns the selected fields of a record (UTF-8) into label lines and lists
// every problem that forbids printing it: too many fields, a chosen column the
// record lacks, a field longer than 40 characters, text that is not UTF-8, a
// character that code page 850 lacks, and any control character (a line break
// inside quotes among them), which the printer would take as a command.
// `label` and `problems` are refilled (their strings kept for reuse); the
// label is only meaningful without errors.
void checkRecord(std::span<const std::string_view> fields, const FieldSelection& selection,
                 const RecordCheckOptions& options, RecordLabel& label,
                 std::vector<RecordProblem>& problems);
// Only the problems, as the check before printing wants them.
void checkRecord(std::span<const std::string_view> fields, const FieldSelection& selection,
                 const RecordCheckOptions& options, std::vector<RecordProblem>& problems);
// For a record whose fields hold nothing but printable ASCII (32 to 126):
// whether it has no problem at all, so that its selected fields are its label
// lines as they stand.
inline bool fitsAsItStands(std::span<const std::string_view> fields,
                           const FieldSelection& selection) {
  constexpr std::size_t MostCharacters = LabelBuffer::LineLength;
  if (selection.everyColumn()) {
    if (fields.size() > FieldSelection::MaxFields) return false;
    bool fit = true;
    for (const std::string_view field : fields) fit &= field.size() <= MostCharacters;
    return fit;
  }
  for (const std::size_t column : selection.columns())
    if (column >= fields.size() || fields[column].size() > MostCharacters) return false;
  return true;
}
// The same for fields held as strings.
void checkRecord(std::span<const std::string> fields, const FieldSelection& selection,
                 const RecordCheckOptions& options, RecordLabel& label,
                 std::vector<RecordProblem>& problems);

}  // namespace varnello
