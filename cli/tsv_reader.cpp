#include "cli/tsv_reader.h"

namespace varnello {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void TsvReader::takeLine(std::string_view line, const CsvReader::RecordHandler& onRecord) {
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
  onRecord(CsvRecord{fields_, line_});
}

void TsvReader::feed(std::string_view bytes, const CsvReader::RecordHandler& onRecord) {
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      partial_.append(bytes);
      return;
    }
    if (partial_.empty()) {
      takeLine(bytes.substr(0, lf), onRecord);
    } else {
      partial_.append(bytes.substr(0, lf));
      const std::string line = std::move(partial_);
      partial_.clear();
      takeLine(line, onRecord);
    }
    bytes.remove_prefix(lf + 1);
  }
}

void TsvReader::finish(const CsvReader::RecordHandler& onRecord) {
  if (partial_.empty()) return;
  const std::string line = std::move(partial_);
  partial_.clear();
  takeLine(line, onRecord);
}

}  // namespace varnello
