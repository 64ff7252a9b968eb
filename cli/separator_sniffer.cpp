/*
 * Finds a file's separator by reading the same sample once per candidate and comparing the
 * results. Each trial gives a Reading that holds its records, their lines and the most common
 * field count; trials that fail or give no record are dropped. The reading whose count, above one
 * field, holds for the most records wins, and is then compared with the others before its
 * separator is returned. A conflict between two readings ends in an exception rather than a
 * choice.
 */
#include "cli/separator_sniffer.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "cli/csv_reader.h"

namespace varnello {

namespace {

constexpr std::array<char, 4> Candidates = {',', ';', '\t', '|'};
constexpr std::size_t SampleRecords = 50;
// How much of a field a refusal shows.
constexpr std::size_t ShownField = 24;

struct Reading {
  char separator = ',';
  bool readable = true;
  std::vector<std::vector<std::string>> records;
  std::vector<long> lines;
  std::size_t mode = 1;   // the most common number of fields
  std::size_t share = 0;  // records with that number
};

// Thrown by the record handler to stop a reading that has enough.
struct Enough {};

Reading readAs(char separator, std::string_view sample, bool whole) {
  Reading reading;
  reading.separator = separator;
  CsvReader reader(separator);
  const CsvReader::RecordHandler take = [&](const CsvRecord& record) {
    reading.records.emplace_back(record.fields.begin(), record.fields.end());
    reading.lines.push_back(record.line);
    if (reading.records.size() == SampleRecords) throw Enough{};
  };
  try {
    reader.feed(sample, take);
    // The end of a cut sample may fall inside a record, so finishing there could count a partial
    // one.
    if (whole) reader.finish(take);
  } catch (const Enough&) {
  } catch (const CsvSyntaxError&) {
    reading.readable = false;
    return reading;
  }
  std::map<std::size_t, std::size_t> counts;
  for (const auto& record : reading.records) ++counts[record.size()];
  // The map runs from few fields to many and only a higher count replaces the last, so a tie goes
  // to the smaller number: three records of 2 and three of 5 give mode 2, share 3.
  for (const auto& [fields, records] : counts) {
    if (records > reading.share) {
      reading.mode = fields;
      reading.share = records;
    }
  }
  return reading;
}

std::string shown(const std::vector<std::string>& fields) {
  std::string out;
  for (const std::string& field : fields) {
    if (!out.empty()) out += " | ";
    out += field.size() > ShownField ? field.substr(0, ShownField) + "..." : field;
  }
  return out;
}

std::string fieldsOf(std::size_t n) { return std::to_string(n) + (n == 1 ? " field" : " fields"); }

// `record` must index both readings; the callers keep it below the size of the shorter one.
[[noreturn]] void twoWays(const std::string& fileName, const Reading& a, const Reading& b,
                          std::size_t record) {
  throw MergeFileError(fileName + " reads two ways: line " + std::to_string(a.lines[record]) +
                       " is " + fieldsOf(a.records[record].size()) + " with " +
                       separatorName(a.separator) + " (" + shown(a.records[record]) + ") and " +
                       fieldsOf(b.records[record].size()) + " with " + separatorName(b.separator) +
                       " (" + shown(b.records[record]) + "); say which with --delimiter");
}

}  // namespace

std::string separatorName(char separator) {
  if (separator == '\t') return "tab";
  return std::string("'") + separator + "'";
}

char sniffSeparator(std::string_view sample, bool whole, const std::string& fileName) {
  std::vector<Reading> readable;
  for (const char separator : Candidates) {
    Reading reading = readAs(separator, sample, whole);
    if (reading.readable && !reading.records.empty()) readable.push_back(std::move(reading));
  }
  // Points into `readable`, which must not grow from here on.
  const Reading* best = nullptr;
  for (const Reading& reading : readable)
    if (reading.mode > 1 && (best == nullptr || reading.share > best->share)) best = &reading;
  if (best == nullptr) return ',';
  for (const Reading& other : readable) {
    if (&other == best) continue;
    // The readings are named in the order of the separators.
    const Reading& first = other.separator == Candidates.front() ? other : *best;
    const Reading& second = &first == best ? other : *best;
    // Two readings as good as each other: the first record where they differ
    // shows both.
    const std::size_t records = std::min(best->records.size(), other.records.size());
    if (other.mode > 1 && other.share == best->share) {
      for (std::size_t i = 0; i < records; ++i)
        if (best->records[i] != other.records[i]) twoWays(fileName, first, second, i);
    }
    // A record the separator leaves whole and another splits.
    for (std::size_t i = 0; i < records; ++i) {
      // Once the readings start a record on different lines, index i no longer names the same text
      // in both.
      if (best->lines[i] != other.lines[i]) break;
      // With the lines a;b then 1,2 then 3,4, comma wins with two records of 2 fields, but
      // semicolon splits the first line that comma leaves whole, so the file is refused.
      if (best->records[i].size() == 1 && other.records[i].size() > 1)
        twoWays(fileName, *best, other, i);
    }
  }
  return best->separator;
}

}  // namespace varnello
