#include "cli/csv_reader.h"

#include <csv.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "cli/plain_line_scan.h"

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

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

ScanWidth widthOf(CsvReader::PlainLineScan scan) {
  switch (scan) {
    case CsvReader::PlainLineScan::Sse2:
      return ScanWidth::Sse2;
    case CsvReader::PlainLineScan::Avx2:
      return ScanWidth::Avx2;
    default:
      return ScanWidth::Bytewise;
  }
}

CsvReader::PlainLineScan chosenScan(CsvReader::PlainLineScan scan) {
  if (scan == CsvReader::PlainLineScan::On) {
    switch (widestScanWidth()) {
      case ScanWidth::Avx2:
        return CsvReader::PlainLineScan::Avx2;
      case ScanWidth::Sse2:
        return CsvReader::PlainLineScan::Sse2;
      case ScanWidth::Bytewise:
        return CsvReader::PlainLineScan::Bytewise;
    }
  }
  if (!CsvReader::scanRuns(scan))
    throw std::invalid_argument("this processor cannot run that scan");
  return scan;
}

}  // namespace

struct CsvReader::Parser {
  csv_parser state{};
};

CsvReader::CsvReader(Separator separator, PlainLineScan scan)
    : CsvReader(separator == Separator::Tab ? '\t' : ',', scan) {}

CsvReader::CsvReader(char separator, PlainLineScan scan)
    : parser_(std::make_unique<Parser>()), separator_(separator), scan_(chosenScan(scan)) {
  if (csv_init(&parser_->state, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
  csv_set_delim(&parser_->state, static_cast<unsigned char>(separator));
  csv_set_space_func(&parser_->state, noBlanks);
}

CsvReader::~CsvReader() { csv_free(&parser_->state); }

bool CsvReader::scanRuns(PlainLineScan scan) {
  return scan == PlainLineScan::On || scan == PlainLineScan::Off || scanWidthRuns(widthOf(scan));
}

void CsvReader::onField(void* bytes, std::size_t length, void* self) {
  auto& reader = *static_cast<CsvReader*>(self);
  if (bytes != nullptr) reader.parsedBytes_.append(static_cast<const char*>(bytes), length);
  reader.parsedEnds_.push_back(reader.parsedBytes_.size());
}

void CsvReader::onRecordEnd(int, void* self) {
  auto& reader = *static_cast<CsvReader*>(self);
  reader.parsedRecord_ = true;
  reader.atRowStart_ = true;
}

// A segment ends at the first CR or LF, and a record only at one of them, so
// one parse completes one record at most.
void CsvReader::deliver(const RecordHandler& onRecord) {
  if (!parsedRecord_) return;
  fields_.clear();
  std::size_t start = 0;
  for (const std::size_t end : parsedEnds_) {
    fields_.emplace_back(parsedBytes_.data() + start, end - start);
    start = end;
  }
  parsedRecord_ = false;
  onRecord(CsvRecord{fields_, recordLine_, false});
  parsedBytes_.clear();
  parsedEnds_.clear();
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

// A line is taken by the scan only when it ends within `bytes` and has no
// field that libcsv would read otherwise than as the bytes between its quotes
// or its separators: a doubled quote, a quote after the field's start, text
// after a closing quote, a line break inside quotes leave it, and every line
// after it, to libcsv, which stands where the line begins.
std::size_t CsvReader::scanPlainLines(std::string_view bytes, const RecordHandler& onRecord) {
  const QuietRecords quiet{quietFields_, quietLength_, quiet_ ? &quietCount_ : nullptr};
  return takePlainLines(bytes, separator_, widthOf(scan_), line_, fields_, onRecord, quiet);
}

void CsvReader::countQuietRecords(std::size_t mostFields, std::size_t longestField) {
  quiet_ = true;
  quietFields_ = mostFields;
  quietLength_ = longestField;
}

void CsvReader::feed(std::string_view bytes, const RecordHandler& onRecord) {
  if (!bomSettled_) {
    const std::string_view whole = bytes;
    const bool fresh = bomPrefix_.empty();
    const std::size_t want = ByteOrderMark.size() - bomPrefix_.size();
    bomPrefix_.append(bytes.substr(0, want));
    bytes.remove_prefix(std::min(want, bytes.size()));
    if (bomPrefix_.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(bomPrefix_) &&
        bytes.empty())
      return;  // not yet known
    bomSettled_ = true;
    const std::string head = bomPrefix_ == ByteOrderMark ? std::string() : bomPrefix_;
    bomPrefix_.clear();
    if (!head.empty()) {
      // No mark: what was looked at begins the first line, read with the rest
      // where it all came at once.
      if (fresh) {
        bytes = whole;
      } else {
        feed(head, onRecord);
      }
    }
  }
  while (!bytes.empty()) {
    if (atRowStart_ && scan_ != PlainLineScan::Off) {
      bytes.remove_prefix(scanPlainLines(bytes, onRecord));
      if (bytes.empty()) break;
    }
    // Pieces for libcsv end at a CR or LF, the only bytes at which a record
    // can end, so that where a record begins is known however the bytes come.
    const std::size_t limit = std::min(bytes.size(), MaxSegment);
    const std::size_t length = std::min(
        limit, static_cast<std::size_t>(std::find_if(bytes.begin(), bytes.begin() + limit,
                                                     isLineBreak) -
                                        bytes.begin()) +
                   1);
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
    parsedRecord_ = false;
    throw CsvSyntaxError(recordLine_, "a quoted field that is never closed");
  }
  deliver(onRecord);
}

}  // namespace varnello
