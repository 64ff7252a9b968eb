// The merge reader's scan of plain lines, at each width this processor runs,
// against libcsv alone: any bytes, in any pieces, give the same records,
// fields, lines and faults; a record said to hold only printable ASCII does.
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
  std::string fault;  // "LINE: text" of a CsvSyntaxError
  std::vector<bool> printable;  // each record's printableAscii (libcsv says false)
  std::uint64_t quiet = 0;      // records only counted
};

// The records of `bytes`, cut where `cuts` says (ascending offsets).
Read readAll(std::string_view bytes, CsvReader::Separator separator,
             CsvReader::PlainLineScan scan, const std::vector<std::size_t>& cuts,
             bool countQuiet = false) {
  Read out;
  CsvReader reader(separator, scan);
  if (countQuiet) reader.countQuietRecords(5, 40);
  const auto take = [&out](const CsvRecord& r) {
    out.records.emplace_back(r.fields.begin(), r.fields.end());
    out.lines.push_back(r.line);
    out.printable.push_back(r.printableAscii);
    if (!r.printableAscii) return;
    for (const std::string_view field : r.fields) {
      for (const char c : field)
        require(c >= 0x20 && c < 0x7F, "a record said to be printable ASCII is");
    }
    // Such a record passes by its lengths exactly when the full check finds
    // nothing, and then its lines are its fields.
    static const FieldSelection selections[] = {FieldSelection(), FieldSelection::parse("3,1")};
    RecordLabel label;
    std::vector<RecordProblem> problems;
    for (const FieldSelection& selection : selections) {
      checkRecord(r.fields, selection, {}, label, problems);
      const bool fits = fitsAsItStands(r.fields, selection);
      require(fits == problems.empty(), "a printable record fits as it stands when the check agrees");
      if (!fits) continue;
      for (std::size_t i = 0; i < label.lineCount; ++i) {
        const std::size_t column = selection.everyColumn() ? i : selection.columns()[i];
        require(label.lines[i] == r.fields[column], "a record that fits is its own label lines");
      }
    }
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
    out.fault = std::to_string(e.line()) + ": " + e.what();
  }
  out.quiet = reader.quietRecords();
  return out;
}

}  // namespace
}  // namespace varnello

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  if (size < 2) return 0;
  // The first byte chooses the separator and where the pieces are cut; the
  // second seeds cuts of uneven lengths.
  const auto separator = (data[0] & 1) ? CsvReader::Separator::Tab : CsvReader::Separator::Comma;
  const std::size_t every = 1 + (data[0] >> 1) % 23;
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

  const Read libcsv = readAll(input, separator, CsvReader::PlainLineScan::Off, {});
  for (const std::vector<std::size_t>* cuts : {&even, &uneven}) {
    const Read pieces = readAll(input, separator, CsvReader::PlainLineScan::Off, *cuts);
    require(pieces.records == libcsv.records && pieces.lines == libcsv.lines &&
                pieces.fault == libcsv.fault,
            "libcsv alone reads the same however the bytes come");
  }
  // Every width of the scan, whole and in pieces; the widths also agree on
  // which records are printable ASCII (the whole input is where most lines
  // are taken by the scan, and where the blocks are whole).
  std::vector<std::size_t> whole;
  std::vector<bool> printable;
  bool first = true;
  for (const auto scan : {CsvReader::PlainLineScan::Bytewise, CsvReader::PlainLineScan::Sse2,
                          CsvReader::PlainLineScan::Avx2}) {
    if (!CsvReader::scanRuns(scan)) continue;
    for (const std::vector<std::size_t>* cuts : {&whole, &even, &uneven}) {
      const Read scanned = readAll(input, separator, scan, *cuts);
      require(scanned.records == libcsv.records, "the scan gives libcsv's records and fields");
      require(scanned.lines == libcsv.lines, "the scan gives libcsv's lines");
      require(scanned.fault == libcsv.fault, "the scan gives libcsv's fault at its line");
      // Counting the records that pass any check by their lengths leaves
      // exactly the others to be handed over.
      const Read counted = readAll(input, separator, scan, *cuts, true);
      Read others;
      std::uint64_t quiet = 0;
      for (std::size_t i = 0; i < scanned.records.size(); ++i) {
        const auto& fields = scanned.records[i];
        bool fits = scanned.printable[i] && fields.size() <= 5;
        for (const std::string& field : fields) fits = fits && field.size() <= 40;
        if (fits) {
          ++quiet;
          continue;
        }
        others.records.push_back(fields);
        others.lines.push_back(scanned.lines[i]);
      }
      require(counted.records == others.records && counted.lines == others.lines,
              "the records not counted are handed over as they were");
      require(counted.quiet == quiet && counted.fault == scanned.fault,
              "the records counted are those that fit as they stand");
      if (cuts != &whole) continue;
      if (first) printable = scanned.printable;
      require(scanned.printable == printable, "every width finds the same records printable");
      first = false;
    }
  }
  return 0;
}
