// The merge reader against a reading of its own here, written from the rules
// the reader promises and sharing none of its code: any bytes, in any
// pieces, give the same records, fields, lines and faults, and a record said
// to hold only printable ASCII does, and passes the check by its lengths
// exactly when the full check finds nothing.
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
  std::string fault;  // "LINE: " and the start of the fault's text
  std::vector<bool> printable;
};

const char* const MisplacedQuote = "a quote out of place";
const char* const NeverClosed = "a quoted field that is never closed";

// Fields are separated by `separator`; a field that begins with a quote runs
// to the next quote not doubled, which must end the field; a quote anywhere
// else is a fault on its line; CR and LF outside quotes end the record, and
// those that end no field make none; a line is counted at each LF; a
// byte-order mark at the start is passed over; at the end a quote still open
// is a fault on the line its record began on.
Read independentReading(std::string_view bytes, char separator) {
  Read out;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  enum class At { FieldStart, Plain, Quoted, QuoteInQuoted } at = At::FieldStart;
  std::vector<std::string> fields;
  std::string field;
  bool inRecord = false;
  long line = 1;
  long recordLine = 1;
  const auto endField = [&] {
    fields.push_back(field);
    field.clear();
  };
  const auto endRecord = [&] {
    endField();
    out.records.push_back(fields);
    out.lines.push_back(recordLine);
    fields.clear();
    inRecord = false;
    at = At::FieldStart;
  };
  for (const char c : bytes) {
    const bool lineBreak = c == '\r' || c == '\n';
    if (!inRecord && !lineBreak) {
      inRecord = true;
      recordLine = line;
    }
    switch (at) {
      case At::FieldStart:
      case At::Plain:
        if (c == '"' && at == At::FieldStart) {
          at = At::Quoted;
        } else if (c == '"') {
          out.fault = std::to_string(line) + ": " + MisplacedQuote;
          return out;
        } else if (c == separator) {
          endField();
          at = At::FieldStart;
        } else if (lineBreak) {
          if (inRecord) endRecord();
        } else {
          field += c;
          at = At::Plain;
        }
        break;
      case At::Quoted:
        if (c == '"') {
          at = At::QuoteInQuoted;
        } else {
          field += c;
        }
        break;
      case At::QuoteInQuoted:
        if (c == '"') {
          field += '"';
          at = At::Quoted;
        } else if (c == separator) {
          endField();
          at = At::FieldStart;
        } else if (lineBreak) {
          endRecord();
        } else {
          out.fault = std::to_string(line) + ": " + MisplacedQuote;
          return out;
        }
        break;
    }
    if (c == '\n') ++line;
  }
  if (at == At::Quoted) {
    out.fault = std::to_string(recordLine) + ": " + NeverClosed;
  } else if (inRecord) {
    endRecord();
  }
  return out;
}

// The records of `bytes` as the reader gives them, cut where `cuts` says
// (ascending offsets).
Read readerReading(std::string_view bytes, char separator, const std::vector<std::size_t>& cuts) {
  Read out;
  CsvReader reader(separator);
  const auto take = [&out](const CsvRecord& r) {
    out.records.emplace_back(r.fields.begin(), r.fields.end());
    out.lines.push_back(r.line);
    out.printable.push_back(r.printableAscii);
  };
  try {
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
      reader.feed(bytes.substr(from, cut - from), take);
      from = cut;
    }
    reader.feed(bytes.substr(from), take);
    reader.finish(take);
  } catch (const CsvSyntaxError& e) {
    const std::string text = e.what();
    out.fault = std::to_string(e.line()) + ": " +
                (text.starts_with(MisplacedQuote) ? MisplacedQuote : text);
  }
  return out;
}

bool printableAscii(const std::vector<std::string>& fields) {
  for (const std::string& field : fields)
    for (const char c : field)
      if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// A printable record passes by its lengths exactly when the full check finds
// nothing to say and makes its fields its lines as they stand (no blank line
// closed up).
void checkPrintable(const std::vector<std::string>& record) {
  static const FieldSelection selections[] = {FieldSelection(), FieldSelection::parse("3,1")};
  const std::vector<std::string_view> fields(record.begin(), record.end());
  RecordLabel label;
  std::vector<RecordProblem> problems;
  for (const FieldSelection& selection : selections) {
    for (const bool keepBlankLines : {false, true}) {
      checkRecord(fields, selection, {false, {}, keepBlankLines}, label, problems);
      const std::size_t columns =
          selection.everyColumn() ? fields.size() : selection.columns().size();
      bool asItStands = problems.empty() && label.lineCount == columns;
      for (std::size_t i = 0; asItStands && i < label.lineCount; ++i) {
        const std::size_t column = selection.everyColumn() ? i : selection.columns()[i];
        asItStands = label.lines[i] == fields[column];
      }
      require(fitsAsItStands(fields, selection, keepBlankLines) == asItStands,
              "a printable record fits as it stands when the check makes its fields its lines");
    }
  }
}

}  // namespace
}  // namespace varnello

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  if (size < 2) return 0;
  // The first byte chooses the separator and where the pieces are cut; the
  // second seeds cuts of uneven lengths.
  const char separator = ",\t;|"[data[0] & 3];
  const std::size_t every = 1 + (data[0] >> 2) % 23;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::vector<std::size_t> even;
  for (std::size_t at = every; at < input.size(); at += every) even.push_back(at);
  std::vector<std::size_t> uneven;
  std::uint32_t state = data[1] * 2654435761u + 1;
  for (std::size_t at = 0;;) {
    state = state * 1103515245u + 12345u;
    at += 1 + (state >> 16) % 37;
    if (at >= input.size()) break;
    uneven.push_back(at);
  }

  const Read expected = independentReading(input, separator);
  std::vector<std::size_t> whole;
  for (const std::vector<std::size_t>* cuts : {&whole, &even, &uneven}) {
    const Read got = readerReading(input, separator, *cuts);
    require(got.records == expected.records, "the reader gives the records and fields");
    require(got.lines == expected.lines, "the reader gives the lines the records start on");
    require(got.fault == expected.fault, "the reader gives the fault at its line");
    for (std::size_t i = 0; i < got.records.size(); ++i) {
      require(got.printable[i] == printableAscii(got.records[i]),
              "a record is said to be printable ASCII exactly when it is");
      if (got.printable[i] && cuts == &whole) checkPrintable(got.records[i]);
    }
  }
  return 0;
}
