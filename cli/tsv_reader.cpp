/*
 * Cuts each line it is handed into fields at the tabs and passes them on as one record, keeping
 * the line count across calls.
 */
#include "cli/tsv_reader.h"

namespace varnello {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void TsvReader::takeLine(std::string_view line, const CsvReader::RecordHandler& onRecord) {
  // Empty lines count too, so a record's number is its line in the file.
  ++line_;
  if (!started_) {
    started_ = true;
    if (line.starts_with(ByteOrderMark)) line.remove_prefix(ByteOrderMark.size());
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return;
  fields_.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields_.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // The fields point into `line` and `fields_` is reused, so the handler must copy what it keeps.
  onRecord(CsvRecord{fields_, line_});
}

void TsvReader::feed(std::string_view bytes, const CsvReader::RecordHandler& onRecord) {
  lines_.feed(bytes, [&](std::string_view line) { takeLine(line, onRecord); });
}

void TsvReader::finish(const CsvReader::RecordHandler& onRecord) {
  lines_.finish([&](std::string_view line) { takeLine(line, onRecord); });
}

}  // namespace varnello
