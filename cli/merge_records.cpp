#include "cli/merge_records.h"

#include <utility>

#include "cli/command_failure.h"
#include "cli/exit_status.h"

namespace varnello {

MergeRecords::MergeRecords(MergeInput& input, MergeFormat format)
    : input_(input), format_(std::move(format)) {}

std::string MergeRecords::where(long line) const {
  return input_.name() + ":" + std::to_string(line) + ": ";
}

void MergeRecords::readRecords(const std::function<void(const CsvRecord&, long)>& onRecord,
                               const Reporter* report) {
  CsvReader reader(format_.separator);
  bool headerSeen = !format_.header;
  long number = 0;
  const CsvReader::RecordHandler take = [&](const CsvRecord& record) {
    if (headerFailed_) return;
    if (!headerSeen) {
      headerSeen = true;
      header_.assign(record.fields.begin(), record.fields.end());
      if (format_.fields.usesNames()) {
        const std::vector<std::string> unknown = format_.fields.resolve(header_);
        if (!unknown.empty()) {
          headerFailed_ = true;
          if (report != nullptr)
            for (const std::string& text : unknown) (*report)(where(record.line) + text);
        }
      }
      return;
    }
    onRecord(record, ++number);
  };
  input_.read([&](std::string_view piece) {
    if (!headerFailed_) reader.feed(piece, take);
  });
  if (!headerFailed_) reader.finish(take);
}

MergeRecords::Checked MergeRecords::check(const Reporter& report) {
  Checked checked;
  const RecordCheckOptions options{format_.truncate, {}};
  try {
    readRecords(
        [&](const CsvRecord& record, long number) {
          checked.records = number;
          RecordCheckOptions named = options;
          named.header = header_;
          checkRecord(record.fields, format_.fields, named, label_, problems_);
          for (const RecordProblem& problem : problems_) {
            if (problem.warning) {
              ++checked.warnings;
              report(where(record.line) + "warning: " + problem.text);
            } else {
              ++checked.errors;
              report(where(record.line) + problem.text);
            }
          }
        },
        &report);
  } catch (const CsvSyntaxError& fault) {
    ++checked.errors;
    report(where(fault.line()) + fault.what());
  }
  if (headerFailed_) ++checked.errors;
  return checked;
}

void MergeRecords::labels(long first, const LabelHandler& onLabel) {
  try {
    readRecords(
        [&](const CsvRecord& record, long number) {
          if (number < first) return;
          RecordCheckOptions options{format_.truncate, header_};
          checkRecord(record.fields, format_.fields, options, label_, problems_);
          for (const RecordProblem& problem : problems_)
            if (!problem.warning)
              throw CommandFailure(exitstatus::BadData, where(record.line) + problem.text +
                                                            " (" + input_.name() +
                                                            " changed while it was printed)");
          onLabel(label_, number);
        },
        nullptr);
  } catch (const CsvSyntaxError& fault) {
    throw CommandFailure(exitstatus::BadData, where(fault.line()) + fault.what() + " (" +
                                                  input_.name() + " changed while it was printed)");
  }
  if (headerFailed_)
    throw CommandFailure(exitstatus::BadData, input_.name() + " changed while it was printed");
}

}  // namespace varnello
