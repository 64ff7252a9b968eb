// The merge reader: any bytes a user may pass as a CSV or TSV file, split into
// records and checked as labels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv_reader.h"
#include "cli/field_selection.h"
#include "cli/record_check.h"
#include "fuzz/fuzz_support.h"

namespace varnello {
namespace {

using fuzz::require;

struct Read {
  std::vector<std::vector<std::string>> records;
  std::vector<long> lines;
  bool failed = false;
  long failedLine = 0;
};

// The records of `bytes` fed in pieces of `piece` bytes (0: whole).
Read readAll(std::string_view bytes, CsvReader::Separator separator, std::size_t piece) {
  Read out;
  CsvReader reader(separator);
  const auto take = [&out](const CsvRecord& r) {
    out.records.emplace_back(r.fields.begin(), r.fields.end());
    out.lines.push_back(r.line);
  };
  try {
    if (piece == 0) {
      reader.feed(bytes, take);
    } else {
      for (std::size_t i = 0; i < bytes.size(); i += piece)
        reader.feed(bytes.substr(i, piece), take);
    }
    reader.finish(take);
  } catch (const CsvSyntaxError& e) {
    out.failed = true;
    out.failedLine = e.line();
  }
  return out;
}

// The records written back as CSV: every field quoted, quotes doubled.
std::string written(const std::vector<std::vector<std::string>>& records, char separator) {
  std::string out;
  for (const auto& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i > 0) out += separator;
      out += '"';
      for (char c : record[i]) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace
}  // namespace varnello

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  if (size == 0) return 0;
  // The first byte chooses the separator and the size of the pieces.
  const auto separator = (data[0] & 1) ? CsvReader::Separator::Tab : CsvReader::Separator::Comma;
  const std::size_t piece = 1 + (data[0] >> 1) % 17;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  const Read whole = readAll(input, separator, 0);
  const Read pieces = readAll(input, separator, piece);
  require(whole.records == pieces.records, "the records do not depend on how the bytes come");
  require(whole.lines == pieces.lines, "the lines do not depend on how the bytes come");
  require(whole.failed == pieces.failed && whole.failedLine == pieces.failedLine,
          "a fault does not depend on how the bytes come");

  long last = 0;
  for (std::size_t i = 0; i < whole.records.size(); ++i) {
    require(!whole.records[i].empty(), "a record has a field");
    // A lone CR ends a record within a line, so two may share one.
    require(whole.lines[i] >= last && whole.lines[i] >= 1, "no record starts on an earlier line");
    last = whole.lines[i];
  }
  if (whole.failed) require(whole.failedLine >= last, "a fault comes after the records read");

  if (!whole.failed) {
    const Read again = readAll(
        written(whole.records, separator == CsvReader::Separator::Tab ? '\t' : ','), separator, 0);
    require(!again.failed && again.records == whole.records,
            "records written back as CSV read as the same records");
  }

  // Every record checks without harm; a record without errors is printable.
  RecordLabel label;
  std::vector<RecordProblem> problems;
  for (bool truncate : {false, true}) {
    for (const auto& record : whole.records) {
      checkRecord(record, FieldSelection(), {truncate, {}}, label, problems);
      bool refused = false;
      for (const RecordProblem& p : problems) refused |= !p.warning;
      if (refused) continue;
      require(label.lineCount <= FieldSelection::MaxFields, "at most five lines");
      for (std::size_t n = 0; n < label.lineCount; ++n) {
        require(label.lines[n].size() <= 40, "a printable line is at most 40 bytes");
        for (char c : label.lines[n]) {
          const auto byte = static_cast<unsigned char>(c);
          require(byte >= 0x20 && byte != 0x7F, "a printable line holds no control code");
        }
      }
    }
  }
  return 0;
}
