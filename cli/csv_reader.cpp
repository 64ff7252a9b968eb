#include "cli/csv_reader.h"

#include <csv.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Where the bytes that split a line stand (the separator, a quote, CR, LF),
// found sixty-four at a time, so that a line is split at memory speed.
class SplitBytes {
 public:
  SplitBytes(std::string_view bytes, char separator)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())),
        size_(bytes.size()),
        separator_(static_cast<unsigned char>(separator)) {}

  // The first at or after `pos`; the size of the bytes when there is none.
  std::size_t from(std::size_t pos) {
    while (pos < size_) {
      const std::size_t block = pos & ~(BlockSize - 1);
      if (block != block_) {
        block_ = block;
        mask_ = maskAt(block);
      }
      const std::uint64_t left = mask_ >> (pos - block);
      if (left != 0) return pos + static_cast<std::size_t>(std::countr_zero(left));
      pos = block + BlockSize;
    }
    return size_;
  }

 private:
  static constexpr std::size_t BlockSize = 64;

  bool splits(unsigned char c) const {
    return c == separator_ || c == '"' || c == '\r' || c == '\n';
  }

  // Bit i: byte block + i splits.
  std::uint64_t maskAt(std::size_t block) const {
#if defined(__SSE2__)
    if (block + BlockSize <= size_) {
      const __m128i separator = _mm_set1_epi8(static_cast<char>(separator_));
      const __m128i quote = _mm_set1_epi8('"');
      const __m128i cr = _mm_set1_epi8('\r');
      const __m128i lf = _mm_set1_epi8('\n');
      std::uint64_t mask = 0;
      for (std::size_t i = 0; i < BlockSize; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + block + i));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, separator), _mm_cmpeq_epi8(bytes, quote)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
        mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hits)))
                << i;
      }
      return mask;
    }
#endif
    std::uint64_t mask = 0;
    const std::size_t end = std::min(size_, block + BlockSize);
    for (std::size_t i = block; i < end; ++i)
      if (splits(data_[i])) mask |= std::uint64_t{1} << (i - block);
    return mask;
  }

  const unsigned char* data_;
  std::size_t size_;
  unsigned char separator_;
  std::size_t block_ = static_cast<std::size_t>(-1);
  std::uint64_t mask_ = 0;
};

}  // namespace

struct CsvReader::Parser {
  csv_parser state{};
};

CsvReader::CsvReader(Separator separator, PlainLineScan scan)
    : parser_(std::make_unique<Parser>()),
      separator_(separator == Separator::Tab ? '\t' : ','),
      scanPlainLines_(scan == PlainLineScan::On) {
  if (csv_init(&parser_->state, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
  csv_set_delim(&parser_->state, separator == Separator::Tab ? CSV_TAB : CSV_COMMA);
  csv_set_space_func(&parser_->state, noBlanks);
}

CsvReader::~CsvReader() { csv_free(&parser_->state); }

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
  onRecord(CsvRecord{fields_, recordLine_});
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

// A line is taken here only when it ends within `bytes` and has no field that
// libcsv would read otherwise than as the bytes between its quotes or its
// separators: a doubled quote, a quote after the field's start, text after a
// closing quote, a line break inside quotes leave it, and every line after it,
// to libcsv, which stands where the line begins.
std::size_t CsvReader::scanPlainLines(std::string_view bytes, const RecordHandler& onRecord) {
  SplitBytes splits(bytes, separator_);
  const std::size_t size = bytes.size();
  std::size_t taken = 0;
  for (;;) {
    // Line breaks between records are no records; an LF counts a line.
    while (taken < size && isLineBreak(bytes[taken])) {
      if (bytes[taken] == '\n') ++line_;
      ++taken;
    }
    if (taken == size) return taken;
    fields_.clear();
    std::size_t field = taken;
    std::size_t end = 0;  // the line break that ends the record
    for (;;) {
      if (field == size) return taken;
      if (bytes[field] == '"') {
        std::size_t close = splits.from(field + 1);
        while (close < size && bytes[close] == separator_) close = splits.from(close + 1);
        if (close + 1 >= size || bytes[close] != '"') return taken;
        const char after = bytes[close + 1];
        if (after != separator_ && !isLineBreak(after)) return taken;
        fields_.push_back(bytes.substr(field + 1, close - field - 1));
        if (after == separator_) {
          field = close + 2;
          continue;
        }
        end = close + 1;
        break;
      }
      const std::size_t stop = splits.from(field);
      if (stop == size || bytes[stop] == '"') return taken;
      fields_.push_back(bytes.substr(field, stop - field));
      if (bytes[stop] == separator_) {
        field = stop + 1;
        continue;
      }
      end = stop;
      break;
    }
    onRecord(CsvRecord{fields_, line_});
    if (bytes[end] == '\n') ++line_;
    taken = end + 1;
  }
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
  while (!bytes.empty()) {
    if (atRowStart_ && scanPlainLines_) {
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
