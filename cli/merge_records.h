#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/csv_reader.h"
#include "cli/field_selection.h"
#include "cli/merge_input.h"
#include "cli/record_check.h"
#include "cli/record_reader.h"
#include "storage/label_buffer.h"

namespace varnello {

struct MergeFormat {
  // CSV (its separator found from the file where none is given), TSV or
  // contact cards, and the encoding.
  RecordFormat records;
  // The first record names the columns and is no label.
  bool header = false;
  FieldSelection fields;
  bool truncate = false;
  bool keepBlankLines = false;
};

// The records of a merge as labels, in two passes over the input: check()
// reads them all and reports every problem; startLabels() and nextLabel()
// then hand out the label of each, numbered from 1 (a header is no record).
class MergeRecords {
 public:
  // A report line: "FILE:LINE: text", or "FILE:LINE: warning: text".
  using Reporter = std::function<void(const std::string&)>;

  struct Checked {
    long records = 0;
    long errors = 0;
    long warnings = 0;
  };

  static constexpr long ProblemLinesOfAKind = 20;

  MergeRecords(MergeInput& input, MergeFormat format);

  // Every problem goes to `report` as it is found, the first
  // ProblemLinesOfAKind of each kind one by one and the rest counted in one
  // line at the end. After a quoting fault, a
  // file that cannot be read (not of its encoding, a separator that reads it
  // two ways: one line, the file's whole message) or a header that lacks a
  // chosen name the rest cannot be read: that is one error and the end of
  // the check.
  Checked check(const Reporter& report);
  // The separator the check found from the file, if it found one.
  std::optional<char> separatorFound() const { return found_; }
  // Begins the labels of records `first` onwards, once check() found no error.
  void startLabels(long first);
  // The next record's label and number; false after the last. Throws
  // CommandFailure (bad data) if a record fails now that passed before.
  bool nextLabel(RecordLabel& label, long& number);
  // The next records, one or more, as the five lines of a label each by the
  // store rule, 40 bytes each, end to end (a line a record lacks is blank);
  // empty after the last. They stay valid until the next call. Throws as
  // nextLabel() does when the next record fails now.
  std::string_view nextRecordLines();

 private:
  // A record of the second reading, checked and made label lines as it is
  // read; its five lines wait in `pendingBytes_`, 40 bytes each, filled out
  // with blanks, after those of the records before it.
  struct Pending {
    std::size_t start = 0;
    std::array<std::uint8_t, FieldSelection::MaxFields> lengths{};
    std::size_t lineCount = 0;
    long number = 0;
    // The report of the first problem that forbids printing it, if any.
    std::string refusal;
  };
  // The next record of the second reading, read as needed; null after the
  // last.
  const Pending* nextPending();
  // Reads on until a record waits or the input ends.
  void readPending();
  // Takes a record of the second reading into `pending_`.
  void queue(const CsvRecord& record);
  bool takeHeader(const CsvRecord& record, const Reporter* report);
  [[noreturn]] void changed(const std::string& what) const;

  // Calls `onRecord(record)` for each record after the header.
  template <typename OnRecord>
  void readRecords(const OnRecord& onRecord, const Reporter* report);
  std::string where(long line) const;

  MergeInput& input_;
  MergeFormat format_;
  std::vector<std::string> header_;
  bool headerFailed_ = false;
  RecordLabel label_;
  // The second reading.
  std::unique_ptr<RecordReader> reader_;
  std::optional<char> found_;
  std::vector<Pending> pending_;
  std::string pendingBytes_;
  // What the second reading has of the input and not yet split.
  std::string_view unread_;
  std::size_t pendingHead_ = 0;
  std::size_t pendingCount_ = 0;
  bool headerSeen_ = false;
  bool ended_ = false;
  long first_ = 1;
  long number_ = 0;
  std::vector<RecordProblem> problems_;
};

}  // namespace varnello
