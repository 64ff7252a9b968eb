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

// The bytes that split a line (the separator, a quote, CR, LF) in order,
// found sixty-four at a time, so that a line is split at memory speed.
class SplitBytes {
 public:
  SplitBytes(std::string_view bytes, char separator)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())),
        size_(bytes.size()),
        separator_(static_cast<unsigned char>(separator)),
        mask_(size_ > 0 ? maskAt(0) : 0) {}

  // Where the next one stands; the size of the bytes once there is none.
  std::size_t next() {
    while (mask_ == 0) {
      if (block_ + BlockSize >= size_) return size_;
      block_ += BlockSize;
      mask_ = maskAt(block_);
    }
    const std::size_t at = block_ + static_cast<std::size_t>(std::countr_zero(mask_));
    mask_ &= mask_ - 1;
    return at;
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
  std::size_t block_ = 0;
  std::uint64_t mask_;
};

bool printableOrSeparator(unsigned char c, unsigned char separator) {
  return (c >= 0x20 && c < 0x7F) || c == separator;
}

// Whether bytes[start, end) are all printable ASCII or the separator.
bool printableLine(std::string_view bytes, std::size_t start, std::size_t end, char separator) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = start;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i sep = _mm_set1_epi8(separator);
  // Bit k: byte k of the sixteen is printable or the separator.
  const auto fine = [&](std::size_t at) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i printable = _mm_andnot_si128(_mm_cmpeq_epi8(b, del), _mm_cmpgt_epi8(b, below));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(printable, _mm_cmpeq_epi8(b, sep))));
  };
  for (; i + 16 <= end; i += 16)
    if (fine(i) != 0xFFFFu) return false;
  if (i == end) return true;
  if (end >= 16) {
    // The last sixteen bytes, of which those before `i` were looked at.
    const unsigned wanted = (0xFFFFu << (i - (end - 16))) & 0xFFFFu;
    return (fine(end - 16) & wanted) == wanted;
  }
#endif
  for (; i < end; ++i)
    if (!printableOrSeparator(data[i], static_cast<unsigned char>(separator))) return false;
  return true;
}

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

// A line is taken here only when it ends within `bytes` and has no field that
// libcsv would read otherwise than as the bytes between its quotes or its
// separators: a doubled quote, a quote after the field's start, text after a
// closing quote, a line break inside quotes leave it, and every line after it,
// to libcsv, which stands where the line begins.
std::size_t CsvReader::scanPlainLines(std::string_view bytes, const RecordHandler& onRecord) {
  const std::size_t size = bytes.size();
  const char separator = separator_;
  // The fields go into fields_, grown only when a record has more than any
  // before; held here, so that nothing is read back through the reader.
  std::string_view* fields = fields_.data();
  std::size_t room = fields_.size();
  std::size_t count = 0;
  const auto field = [&](std::string_view text) {
    if (count == room) {
      fields_.resize(std::max<std::size_t>(8, 2 * room));
      fields = fields_.data();
      room = fields_.size();
    }
    fields[count++] = text;
  };
  SplitBytes splits(bytes, separator);
  std::size_t at = splits.next();  // the first split byte from where the scan stands
  std::size_t taken = 0;
  for (;;) {
    // Line breaks between records are no records; an LF counts a line.
    while (taken < size && isLineBreak(bytes[taken])) {
      if (bytes[taken] == '\n') ++line_;
      ++taken;
      at = splits.next();
    }
    if (taken == size) return taken;
    count = 0;
    bool quotedSeparator = false;
    std::size_t start = taken;  // of the field
    std::size_t end = 0;        // the line break that ends the record
    for (;;) {
      if (at == size) return taken;
      if (bytes[at] == '"') {
        if (at != start) return taken;
        while ((at = splits.next()) < size && bytes[at] == separator) quotedSeparator = true;
        if (at == size || bytes[at] != '"') return taken;
        const std::size_t close = at;
        at = splits.next();
        if (at == size || at != close + 1 || bytes[at] == '"') return taken;
        field(bytes.substr(start + 1, close - start - 1));
      } else {
        field(bytes.substr(start, at - start));
      }
      if (bytes[at] != separator) break;
      start = at + 1;
      at = splits.next();
    }
    end = at;
    at = splits.next();
    // A tab inside quotes is a field's own, and no printable character.
    const bool printable = printableLine(bytes, taken, end, separator) &&
                           !(quotedSeparator && separator == '\t');
    onRecord(CsvRecord{{fields, count}, line_, printable});
    if (bytes[end] == '\n') ++line_;
    taken = end + 1;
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
        feed(head, onRecord);
      }
    }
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
