// The merge reader of every kind of file: any bytes a user may pass as a CSV
// file whose separator is found from it, a TSV file, in UTF-8 or cp1252, or
// contact cards, also in UTF-16, read whole and in pieces.
#include <unistr.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/merge_file_error.h"
#include "cli/record_reader.h"
#include "fuzz/fuzz_support.h"

namespace varnello {
namespace {

using fuzz::require;

struct Read {
  std::vector<std::vector<std::string>> records;
  std::vector<long> lines;
  std::string error;
  char separator = 0;
};

Read readAll(const RecordFormat& format, std::string_view bytes, std::size_t piece) {
  Read out;
  RecordReader reader(format, "f.csv");
  const auto take = [&out](const CsvRecord& r) {
    out.records.emplace_back(r.fields.begin(), r.fields.end());
    out.lines.push_back(r.line);
  };
  try {
    if (piece == 0) {
      reader.feed(bytes, take);
    } else {
      for (std::size_t i = 0; i < bytes.size(); i += piece) reader.feed(bytes.substr(i, piece), take);
    }
    reader.finish(take);
  } catch (const CsvSyntaxError& e) {
    out.error = std::to_string(e.line()) + e.what();
  } catch (const MergeFileError& e) {
    out.error = e.what();
  }
  out.separator = reader.separator();
  return out;
}

bool same(const Read& a, const Read& b) {
  return a.records == b.records && a.lines == b.lines && a.error == b.error &&
         a.separator == b.separator;
}

}  // namespace
}  // namespace varnello

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnello;
  if (size == 0) return 0;
  // The first byte chooses the kind, the encoding and the pieces.
  RecordFormat format;
  constexpr RecordFormat::Kind Kinds[] = {RecordFormat::Kind::Csv, RecordFormat::Kind::Tsv,
                                          RecordFormat::Kind::VCard, RecordFormat::Kind::Csv};
  format.kind = Kinds[data[0] & 3];
  if (data[0] & 4) format.encoding = format.kind == RecordFormat::Kind::VCard ? "utf-16le" : "cp1252";
  const std::size_t piece = 1 + (data[0] >> 3);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Read whole = readAll(format, bytes, 0);
  require(same(whole, readAll(format, bytes, piece)), "pieces read as the whole file");
  long line = 0;
  for (std::size_t i = 0; i < whole.records.size(); ++i) {
    // (A CR alone ends a record and no line.)
    require(whole.lines[i] >= line, "no record begins on an earlier line");
    line = whole.lines[i];
    for (const std::string& field : whole.records[i])
      require(u8_check(reinterpret_cast<const std::uint8_t*>(field.data()), field.size()) ==
                  nullptr,
              "every field is UTF-8");
  }
  if (format.kind == RecordFormat::Kind::Csv && whole.error.empty() && !whole.records.empty()) {
    const char found = whole.separator;
    require(found == ',' || found == ';' || found == '\t' || found == '|',
            "the separator found is one of the four");
    // Read with the separator given, the file reads the same.
    RecordFormat given = format;
    given.separator = found;
    const Read again = readAll(given, bytes, 0);
    require(again.records == whole.records && again.error.empty(),
            "the separator found reads as the separator given");
  }
  return 0;
}
