#include "cli/csv_reader.h"

#include <csv.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <cstdint>
#include <new>

namespace varnello {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// The most libcsv is handed at once, so that the records it completes in one
// call, which wait until it returns, stay few.
constexpr std::size_t MaxParse = 64 * 1024;

// Blanks belong to the field (libcsv trims them unless told otherwise).
int noBlanks(unsigned char) { return 0; }

// libcsv grows its buffer for the field under way as the field goes on: it
// may not grow past what a record may hold, and then libcsv stops with
// CSV_ENOMEM.
void* boundedRealloc(void* buffer, std::size_t size) {
  if (size > CsvReader::MaxRecordBytes + 1) return nullptr;
  return std::realloc(buffer, size);
}

std::string runsOnText() {
  return "a record runs on past " + std::to_string(CsvReader::MaxRecordBytes / (1024 * 1024)) +
         " MiB, far more than a label holds (a quote that is never closed? a file that is not "
         "text?)";
}

bool printableAscii(std::string_view bytes) {
  bool printable = true;
  for (const char c : bytes) printable &= static_cast<unsigned char>(c - 0x20) < 0x5F;
  return printable;
}

long lineFeeds(std::string_view bytes) {
  long total = 0;
  // Counted in 32 bits a block at a time, which the compiler makes wide.
  for (std::size_t at = 0; at < bytes.size(); at += MaxParse) {
    std::uint32_t count = 0;
    for (const char c : bytes.substr(at, MaxParse)) count += c == '\n';
    total += count;
  }
  return total;
}

}  // namespace

struct CsvReader::Parser {
  csv_parser state{};
  // The line of the next byte handed to libcsv: where a fault is.
  long line = 1;
};

CsvReader::CsvReader(Separator separator)
    : CsvReader(separator == Separator::Tab ? '\t' : ',') {}

CsvReader::CsvReader(char separator) : parser_(std::make_unique<Parser>()) {
  // Every line break outside quotes reaches onLineEnd, so that the lines of
  // the records are known, empty lines among them.
  if (csv_init(&parser_->state, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
    throw std::bad_alloc();
  csv_set_delim(&parser_->state, static_cast<unsigned char>(separator));
  csv_set_space_func(&parser_->state, noBlanks);
  csv_set_realloc_func(&parser_->state, boundedRealloc);
}

CsvReader::~CsvReader() { csv_free(&parser_->state); }

void CsvReader::onField(void* bytes, std::size_t length, void* self) {
  auto& reader = *static_cast<CsvReader*>(self);
  Parsed& record = reader.current_;
  if (record.fieldCount == 0) record.line = reader.line_;
  const std::string_view field(static_cast<const char*>(bytes), bytes != nullptr ? length : 0);
  // Nothing thrown may cross libcsv, which is C: what cannot be kept is
  // noted and told once it has returned.
  const std::size_t recordBytes =
      reader.fieldBytes_.size() -
      (record.firstField == 0 ? 0 : reader.fieldEnds_[record.firstField - 1]);
  if (reader.overrun_ || reader.outOfMemory_ ||
      recordBytes + field.size() + record.fieldCount > MaxRecordBytes) {
    reader.overrun_ = reader.overrun_ || !reader.outOfMemory_;
    return;
  }
  try {
    reader.fieldBytes_.append(field);
    reader.fieldEnds_.push_back(reader.fieldBytes_.size());
  } catch (const std::bad_alloc&) {
    reader.outOfMemory_ = true;
    return;
  }
  ++record.fieldCount;
  // A printable field holds no line break.
  if (!printableAscii(field)) {
    record.printableAscii = false;
    reader.line_ += lineFeeds(field);
  }
}

void CsvReader::onLineEnd(int terminator, void* self) {
  auto& reader = *static_cast<CsvReader*>(self);
  if (terminator == '\n') ++reader.line_;
  // A line break with no field before it ends no record.
  if (reader.current_.fieldCount == 0 || reader.overrun_ || reader.outOfMemory_) return;
  try {
    reader.parsed_.push_back(reader.current_);
  } catch (const std::bad_alloc&) {
    reader.outOfMemory_ = true;
    return;
  }
  reader.current_ = Parsed{reader.fieldEnds_.size(), 0, 0, true};
}

void CsvReader::deliver(const RecordHandler& onRecord) {
  for (const Parsed& record : parsed_) {
    fields_.clear();
    std::size_t start = record.firstField == 0 ? 0 : fieldEnds_[record.firstField - 1];
    for (std::size_t i = record.firstField; i < record.firstField + record.fieldCount; ++i) {
      fields_.emplace_back(fieldBytes_.data() + start, fieldEnds_[i] - start);
      start = fieldEnds_[i];
    }
    onRecord(CsvRecord{fields_, record.line, record.printableAscii});
  }
  parsed_.clear();
  // What is left is the fields of the record under way.
  const std::size_t done = current_.firstField;
  if (done == 0) return;
  const std::size_t doneBytes = fieldEnds_[done - 1];
  fieldBytes_.erase(0, doneBytes);
  fieldEnds_.erase(fieldEnds_.begin(), fieldEnds_.begin() + static_cast<std::ptrdiff_t>(done));
  for (std::size_t& end : fieldEnds_) end -= doneBytes;
  current_.firstField = 0;
}

void CsvReader::throwIfOverrun() const {
  if (outOfMemory_) throw std::bad_alloc();
  if (overrun_) throw CsvSyntaxError(current_.fieldCount > 0 ? current_.line : line_, runsOnText());
}

void CsvReader::parse(std::string_view bytes, const RecordHandler& onRecord) {
  while (!bytes.empty()) {
    const std::string_view piece = bytes.substr(0, MaxParse);
    bytes.remove_prefix(piece.size());
    const std::size_t taken =
        csv_parse(&parser_->state, piece.data(), piece.size(), onField, onLineEnd, this);
    // The records before a fault are whole, however the bytes came.
    deliver(onRecord);
    throwIfOverrun();
    if (taken != piece.size()) {
      // A field libcsv may not keep growing.
      if (csv_error(&parser_->state) == CSV_ENOMEM)
        throw CsvSyntaxError(current_.fieldCount > 0 ? current_.line : line_, runsOnText());
      if (csv_error(&parser_->state) != CSV_EPARSE) throw std::bad_alloc();
      throw CsvSyntaxError(parser_->line + lineFeeds(piece.substr(0, taken)),
                           "a quote out of place (a field that holds a quote must be enclosed "
                           "in quotes, and each quote in it doubled)");
    }
    parser_->line += lineFeeds(piece);
  }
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
        parse(head, onRecord);
      }
    }
  }
  parse(bytes, onRecord);
}

void CsvReader::finish(const RecordHandler& onRecord) {
  if (!bomSettled_) {
    bomSettled_ = true;
    const std::string head = bomPrefix_;
    bomPrefix_.clear();
    if (head != ByteOrderMark) parse(head, onRecord);
  }
  const int ended = csv_fini(&parser_->state, onField, onLineEnd, this);
  throwIfOverrun();
  if (ended != 0) {
    // The record under way starts where its first field does, or, with none
    // of its fields ended, on the line after the last line break libcsv told.
    throw CsvSyntaxError(current_.fieldCount > 0 ? current_.line : line_,
                         "a quoted field that is never closed");
  }
  deliver(onRecord);
}

}  // namespace varnello
