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
  // The problem without what is particular to the record ("field 3 (city)
  // is too long"), so that many records with one problem can be told as one.
  std::string kind;
};

// A record as label lines: code page 850 bytes, at most 40 of them each.
struct RecordLabel {
  std::array<std::string, FieldSelection::MaxFields> lines;
  std::size_t lineCount = 0;
};

struct RecordCheckOptions {
  // Long lines are cut to 40 characters, with a warning, instead of refused.
  bool truncate = false;
  // The header's names, for the reports; empty without a header.
  std::span<const std::string> header;
  // An empty field (or line of one) keeps its label line blank, instead of
  // the lines below it moving up.
  bool keepBlankLines = false;
};

// Turns the selected fields of a record (UTF-8) into label lines and lists
// every problem that forbids printing it. A field fills as many lines as it
// has (an address block: street, town, postcode on lines of their own);
// lines that hold nothing but blanks are left out, so that the label has no
// gap, unless blank lines are kept. The problems: more than five lines, a
// line longer than 40 characters, text that is not UTF-8, a character that
// code page 850 lacks, and any other control character, which the printer
// would take as a command. A chosen column the record lacks is a blank line
// and a warning. `label` and `problems` are refilled (their strings kept for
// reuse); the label is only meaningful without errors.
void checkRecord(std::span<const std::string_view> fields, const FieldSelection& selection,
                 const RecordCheckOptions& options, RecordLabel& label,
                 std::vector<RecordProblem>& problems);
// Only the problems, as the check before printing wants them.
void checkRecord(std::span<const std::string_view> fields, const FieldSelection& selection,
                 const RecordCheckOptions& options, std::vector<RecordProblem>& problems);
// For a record whose fields hold nothing but printable ASCII (32 to 126):
// whether it has no problem at all and no line to leave out, so that its
// selected fields are its label lines as they stand.
inline bool fitsAsItStands(std::span<const std::string_view> fields,
                           const FieldSelection& selection, bool keepBlankLines = false) {
  constexpr std::size_t MostCharacters = LabelBuffer::LineLength;
  // A blank field's line is left out, unless blank lines are kept.
  const auto fits = [keepBlankLines](std::string_view field) {
    return field.size() <= MostCharacters &&
           (keepBlankLines || field.find_first_not_of(' ') != std::string_view::npos);
  };
  if (selection.everyColumn()) {
    if (fields.size() > FieldSelection::MaxFields) return false;
    bool fit = true;
    for (const std::string_view field : fields) fit &= fits(field);
    return fit;
  }
  for (const std::size_t column : selection.columns())
    if (column >= fields.size() || !fits(fields[column])) return false;
  return true;
}
// The same for fields held as strings.
void checkRecord(std::span<const std::string> fields, const FieldSelection& selection,
                 const RecordCheckOptions& options, RecordLabel& label,
                 std::vector<RecordProblem>& problems);

}  // namespace varnello
