#include "cli/merge_records.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "cli/command_failure.h"
#include "cli/exit_status.h"
#include "toolkit/core/short_copy.h"

namespace varnello {

namespace {

// How much of a piece of the input the second reading splits at a time.
constexpr std::size_t SliceSize = 8 * 1024;
// A record's five lines of 40 bytes.
constexpr std::size_t RecordBytes = FieldSelection::MaxFields * LabelBuffer::LineLength;

}  // namespace

MergeRecords::MergeRecords(MergeInput& input, MergeFormat format)
    : input_(input), format_(std::move(format)) {}

std::string MergeRecords::where(long line) const {
  return input_.name() + ":" + std::to_string(line) + ": ";
}

bool MergeRecords::takeHeader(const CsvRecord& record, const Reporter* report) {
  header_.assign(record.fields.begin(), record.fields.end());
  if (!format_.fields.usesNames()) return true;
  const std::vector<std::string> unknown = format_.fields.resolve(header_);
  if (report != nullptr)
    for (const std::string& text : unknown) (*report)(where(record.line) + text);
  return unknown.empty();
}

template <typename OnRecord>
void MergeRecords::readRecords(const OnRecord& onRecord, const Reporter* report) {
  RecordReader reader(format_.records, input_.name());
  bool headerSeen = !format_.header;
  const CsvReader::RecordHandler take = [&](const CsvRecord& record) {
    if (headerFailed_) return;
    if (!headerSeen) {
      headerSeen = true;
      headerFailed_ = !takeHeader(record, report);
      return;
    }
    onRecord(record);
  };
  input_.read([&](std::string_view piece) {
    if (!headerFailed_) reader.feed(piece, take);
  });
  if (!headerFailed_) reader.finish(take);
  // The second reading reads as the first did, without looking again.
  if (reader.separatorFound()) {
    found_ = reader.separator();
    format_.records.separator = found_;
  }
}

namespace {

// 99980 as "99,980".
std::string grouped(long n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The lines of one kind of problem past the first few are only counted:
// told each, a mistyped --fields would list every record of a file.
class KindCounts {
 public:
  // Whether a problem of `kind` is the next to be told one by one.
  bool tell(const std::string& kind) {
    for (Kind& k : kinds_) {
      if (k.name != kind) continue;
      if (k.told < MergeRecords::ProblemLinesOfAKind) {
        ++k.told;
        return true;
      }
      ++k.more;
      return false;
    }
    kinds_.push_back({kind, 1, 0});
    return true;
  }
  // "... and 99,980 more records like it (no field 7)" for each kind cut short.
  void tellTheRest(const std::string& where, const MergeRecords::Reporter& report) const {
    for (const Kind& k : kinds_)
      if (k.more > 0)
        report(where + "... and " + grouped(k.more) + (k.more == 1 ? " more record" : " more records") +
               " like it (" + k.name + ")");
  }

 private:
  struct Kind {
    std::string name;
    long told;
    long more;
  };
  std::vector<Kind> kinds_;
};

}  // namespace

MergeRecords::Checked MergeRecords::check(const Reporter& report) {
  Checked checked;
  const RecordCheckOptions options{format_.truncate, {}, format_.keepBlankLines};
  KindCounts kinds;
  try {
    readRecords(
        [&](const CsvRecord& record) {
          ++checked.records;
          if (record.printableAscii &&
              fitsAsItStands(record.fields, format_.fields, format_.keepBlankLines))
            return;
          RecordCheckOptions named = options;
          named.header = header_;
          checkRecord(record.fields, format_.fields, named, problems_);
          for (const RecordProblem& problem : problems_) {
            if (problem.warning) {
              ++checked.warnings;
              if (kinds.tell("warning: " + problem.kind))
                report(where(record.line) + "warning: " + problem.text);
            } else {
              ++checked.errors;
              if (kinds.tell(problem.kind)) report(where(record.line) + problem.text);
            }
          }
        },
        &report);
  } catch (const CsvSyntaxError& fault) {
    ++checked.errors;
    report(where(fault.line()) + fault.what());
  } catch (const MergeFileError& fault) {
    ++checked.errors;
    report(fault.what());
  }
  kinds.tellTheRest(input_.name() + ": ", report);
  if (headerFailed_) ++checked.errors;
  return checked;
}

void MergeRecords::changed(const std::string& what) const {
  throw CommandFailure(exitstatus::BadData,
                       what + " (" + input_.name() + " changed while it was printed)");
}

void MergeRecords::startLabels(long first) {
  input_.rewind();
  reader_ = std::make_unique<RecordReader>(format_.records, input_.name());
  pendingHead_ = pendingCount_ = 0;
  unread_ = {};
  headerSeen_ = !format_.header;
  ended_ = false;
  first_ = first;
  number_ = 0;
}

void MergeRecords::queue(const CsvRecord& record) {
  if (!headerSeen_) {
    headerSeen_ = true;
    if (!takeHeader(record, nullptr)) changed(where(record.line) + "the header lacks a column");
    return;
  }
  if (++number_ < first_) return;
  // The slots are kept, and their strings with them, from record to record.
  if (pendingCount_ == pending_.size()) pending_.emplace_back();
  Pending& slot = pending_[pendingCount_++];
  slot.number = number_;
  slot.refusal.clear();
  // Five lines of 40 bytes, each filled out with blanks as the label takes it.
  slot.start = (pendingCount_ - 1) * RecordBytes;
  if (pendingBytes_.size() < slot.start + RecordBytes)
    pendingBytes_.resize(2 * (slot.start + RecordBytes));
  char* const lines = pendingBytes_.data() + slot.start;
  std::memset(lines, ' ', RecordBytes);
  // A line is at most 40 bytes here, but for one that is refused.
  const auto line = [&](std::size_t i, std::string_view text) {
    const std::size_t length = std::min(text.size(), LabelBuffer::LineLength);
    slot.lengths[i] = static_cast<std::uint8_t>(length);
    copyShort(lines + i * LabelBuffer::LineLength, text.data(), length);
  };
  const std::span<const std::string_view> fields = record.fields;
  if (record.printableAscii && format_.fields.everyColumn() &&
      fields.size() <= FieldSelection::MaxFields &&
      fitsAsItStands(fields, format_.fields, format_.keepBlankLines)) {
    // Most records: every field its line, as it stands.
    std::size_t longest = 0;
    for (const std::string_view field : fields) longest = std::max(longest, field.size());
    if (longest <= LabelBuffer::LineLength) {
      slot.lineCount = fields.size();
      for (std::size_t i = 0; i < fields.size(); ++i) {
        slot.lengths[i] = static_cast<std::uint8_t>(fields[i].size());
        copyShort(lines + i * LabelBuffer::LineLength, fields[i].data(), fields[i].size());
      }
      return;
    }
  }
  // Chosen columns that fit (every column that fits went above).
  if (record.printableAscii && !format_.fields.everyColumn() &&
      fitsAsItStands(record.fields, format_.fields, format_.keepBlankLines)) {
    const auto& columns = format_.fields.columns();
    slot.lineCount = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) line(i, record.fields[columns[i]]);
    return;
  }
  const RecordCheckOptions options{format_.truncate, header_, format_.keepBlankLines};
  checkRecord(record.fields, format_.fields, options, label_, problems_);
  for (const RecordProblem& problem : problems_) {
    if (!problem.warning) {
      slot.refusal = where(record.line) + problem.text;
      break;
    }
  }
  slot.lineCount = label_.lineCount;
  for (std::size_t i = 0; i < label_.lineCount; ++i) line(i, label_.lines[i]);
}

void MergeRecords::readPending() {
  const CsvReader::RecordHandler take = [this](const CsvRecord& record) { queue(record); };
  try {
    while (pendingHead_ == pendingCount_ && !ended_) {
      pendingHead_ = pendingCount_ = 0;
      if (unread_.empty()) unread_ = input_.next();
      if (unread_.empty()) {
        reader_->finish(take);
        ended_ = true;
        continue;
      }
      // A piece goes to the reader a few lines at a time, so that the records
      // waiting here stay few however short they are; the piece stays where
      // it is until all of it is read.
      std::size_t slice = unread_.size();
      if (slice > SliceSize) {
        const void* lf = ::memrchr(unread_.data(), '\n', SliceSize);
        slice = lf == nullptr ? SliceSize
                              : static_cast<std::size_t>(static_cast<const char*>(lf) -
                                                         unread_.data()) + 1;
      }
      reader_->feed(unread_.substr(0, slice), take);
      unread_.remove_prefix(slice);
    }
  } catch (const CsvSyntaxError& fault) {
    changed(where(fault.line()) + fault.what());
  } catch (const MergeFileError& fault) {
    changed(fault.what());
  }
}

const MergeRecords::Pending* MergeRecords::nextPending() {
  readPending();
  if (pendingHead_ == pendingCount_) return nullptr;
  const Pending& record = pending_[pendingHead_++];
  if (!record.refusal.empty()) changed(record.refusal);
  return &record;
}

bool MergeRecords::nextLabel(RecordLabel& label, long& number) {
  const Pending* record = nextPending();
  if (record == nullptr) return false;
  for (std::size_t i = 0; i < record->lineCount; ++i)
    label.lines[i].assign(pendingBytes_, record->start + i * LabelBuffer::LineLength,
                          record->lengths[i]);
  label.lineCount = record->lineCount;
  number = record->number;
  return true;
}

std::string_view MergeRecords::nextRecordLines() {
  readPending();
  // The records read and not yet handed over, up to the first refused one;
  // their slots lie end to end.
  const std::size_t head = pendingHead_;
  while (pendingHead_ < pendingCount_ && pending_[pendingHead_].refusal.empty()) ++pendingHead_;
  if (pendingHead_ == head && pendingHead_ < pendingCount_)
    changed(pending_[pendingHead_].refusal);
  return std::string_view(pendingBytes_.data() + head * RecordBytes,
                          (pendingHead_ - head) * RecordBytes);
}

}  // namespace varnello
