#include "cli/csv_reader.h"

#include <csv.h>

#include <algorithm>
#include <new>

namespace varnello {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// An endless line is handed to the parser in pieces of this size.
constexpr std::size_t MaxSegment = 64 * 1024;

// Blanks belong to the field (libcsv trims them unless told otherwise).
int noBlanks(unsigned char) { return 0; }

bool onlyLineBreaks(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; });
}

}  // namespace

struct CsvReader::Parser {
  csv_parser state{};
};

CsvReader::CsvReader(Separator separator) : parser_(std::make_unique<Parser>()) {
  if (csv_init(&parser_->state, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
  csv_set_delim(&parser_->state, separator == Separator::Tab ? CSV_TAB : CSV_COMMA);
  csv_set_space_func(&parser_->state, noBlanks);
}

CsvReader::~CsvReader() { csv_free(&parser_->state); }

void CsvReader::onField(void* bytes, std::size_t length, void* self) {
  auto& reader = *static_cast<CsvReader*>(self);
  if (reader.fieldCount_ == reader.fields_.size()) reader.fields_.emplace_back();
  std::string& field = reader.fields_[reader.fieldCount_++];
  field.assign(static_cast<const char*>(bytes), bytes == nullptr ? 0 : length);
}

void CsvReader::onRecordEnd(int, void* self) {
  auto& reader = *static_cast<CsvReader*>(self);
  if (reader.doneCount_ == reader.done_.size()) {
    reader.done_.emplace_back();
    reader.doneLines_.push_back(0);
  }
  auto& record = reader.done_[reader.doneCount_];
  record.resize(reader.fieldCount_);
  for (std::size_t i = 0; i < reader.fieldCount_; ++i) std::swap(record[i], reader.fields_[i]);
  reader.doneLines_[reader.doneCount_] = reader.recordLine_;
  ++reader.doneCount_;
  reader.fieldCount_ = 0;
  reader.atRowStart_ = true;
}

void CsvReader::deliver(const RecordHandler& onRecord) {
  const std::size_t count = doneCount_;
  doneCount_ = 0;
  for (std::size_t i = 0; i < count; ++i) onRecord(CsvRecord{done_[i], doneLines_[i]});
}

void CsvReader::feedSegment(std::string_view segment, const RecordHandler& onRecord) {
  if (atRowStart_ && !onlyLineBreaks(segment)) {
    recordLine_ = line_;
    atRowStart_ = false;
  }
  const std::size_t taken =
      csv_parse(&parser_->state, segment.data(), segment.size(), onField, onRecordEnd, this);
  if (taken != segment.size()) {
    // The records before the fault are whole, however the bytes came.
    deliver(onRecord);
    if (csv_error(&parser_->state) == CSV_EPARSE) {
      throw CsvSyntaxError(line_,
                           "a quote out of place (a field that holds a quote must be enclosed "
                           "in quotes, and each quote in it doubled)");
    }
    throw std::bad_alloc();
  }
  if (!segment.empty() && segment.back() == '\n') ++line_;
  deliver(onRecord);
}

void CsvReader::feed(std::string_view bytes, const RecordHandler& onRecord) {
  if (!bomSettled_) {
    const std::size_t want = ByteOrderMark.size() - bomPrefix_.size();
    bomPrefix_.append(bytes.substr(0, want));
    bytes.remove_prefix(std::min(want, bytes.size()));
    if (bomPrefix_.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(bomPrefix_) &&
        bytes.empty())
      return;  // not yet known
    bomSettled_ = true;
    const std::string head = bomPrefix_ == ByteOrderMark ? std::string() : bomPrefix_;
    bomPrefix_.clear();
    if (!head.empty()) feed(head, onRecord);
  }
  // Pieces end at a CR or LF, the only bytes at which a record can end, so
  // that where a record begins is known however the bytes come.
  while (!bytes.empty()) {
    const std::size_t limit = std::min(bytes.size(), MaxSegment);
    std::size_t length = 0;
    while (length < limit && bytes[length] != '\r' && bytes[length] != '\n') ++length;
    if (length < limit) ++length;
    feedSegment(bytes.substr(0, length), onRecord);
    bytes.remove_prefix(length);
  }
}

void CsvReader::finish(const RecordHandler& onRecord) {
  if (!bomSettled_) {
    bomSettled_ = true;
    const std::string head = bomPrefix_;
    bomPrefix_.clear();
    if (head != ByteOrderMark && !head.empty()) feed(head, onRecord);
  }
  if (csv_fini(&parser_->state, onField, onRecordEnd, this) != 0) {
    doneCount_ = 0;
    throw CsvSyntaxError(recordLine_, "a quoted field that is never closed");
  }
  deliver(onRecord);
}

}  // namespace varnello
