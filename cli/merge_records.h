#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/csv_reader.h"
#include "cli/field_selection.h"
#include "cli/merge_input.h"
#include "cli/record_check.h"

namespace varnello {

struct MergeFormat {
  CsvReader::Separator separator = CsvReader::Separator::Comma;
  // The first record names the columns and is no label.
  bool header = false;
  FieldSelection fields;
  bool truncate = false;
};

// The records of a merge as labels, in two passes over the input: check()
// reads them all and reports every problem; labels() then hands out the
// label of each, numbered from 1 (a header is no record).
class MergeRecords {
 public:
  // A report line: "FILE:LINE: text", or "FILE:LINE: warning: text".
  using Reporter = std::function<void(const std::string&)>;
  using LabelHandler = std::function<void(const RecordLabel&, long record)>;

  struct Checked {
    long records = 0;
    long errors = 0;
    long warnings = 0;
  };

  MergeRecords(MergeInput& input, MergeFormat format);

  // Every problem goes to `report` as it is found. After a quoting fault or a
  // header that lacks a chosen name the rest cannot be read: that is one
  // error and the end of the check.
  Checked check(const Reporter& report);
  // Records `first` onwards, once check() found no error. Throws
  // CommandFailure (bad data) if a record fails now that passed before.
  void labels(long first, const LabelHandler& onLabel);

 private:
  // Calls `onRecord` for each record after the header, numbered from 1.
  void readRecords(const std::function<void(const CsvRecord&, long record)>& onRecord,
                   const Reporter* report);
  std::string where(long line) const;

  MergeInput& input_;
  MergeFormat format_;
  std::vector<std::string> header_;
  bool headerFailed_ = false;
  RecordLabel label_;
  std::vector<RecordProblem> problems_;
};

}  // namespace varnello
