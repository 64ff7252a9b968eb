#include "cli/plain_line_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace varnello {

namespace {

constexpr std::size_t BlockSize = 64;

// The bytes of one block by what they are to the scan: bit i of each mask
// stands for byte i.
struct BlockBits {
  std::uint64_t separators;
  std::uint64_t quotes;
  std::uint64_t crs;
  std::uint64_t lfs;
  std::uint64_t printable;  // 32 to 126
};

// Bit i: an odd number of the bits 0 to i are set. Over the quotes, that is
// the bytes inside quotes and the quotes that open them.
std::uint64_t prefixParity(std::uint64_t bits) {
  bits ^= bits << 1;
  bits ^= bits << 2;
  bits ^= bits << 4;
  bits ^= bits << 8;
  bits ^= bits << 16;
  bits ^= bits << 32;
  return bits;
}

// Room for `size` fields at least.
[[gnu::noinline]] std::string_view* grownRoom(std::vector<std::string_view>& room,
                                              std::size_t size) {
  if (room.size() < size) room.resize(std::max(2 * room.size(), size));
  return room.data();
}

// Where the fields of a block end: at separators and line breaks outside
// quotes (of CR LF at the LF), up to the first line that is not plain; and
// the bytes that make a line unprintable.
struct BlockEnds {
  std::uint64_t ends;
  std::uint64_t lineEnds;
  std::uint64_t lfs;    // the line ends that are LFs
  std::uint64_t crLfs;  // the LFs among them that come right after a CR
  std::uint64_t unprintable;
};

// How many blocks' ends are found before their fields are taken: the loop
// that finds them calls nothing, and so keeps its masks, its constants and
// what it carries from block to block in registers.
constexpr std::size_t Batch = 16;

// Finds where fields end, block after block, with what it needs to know of
// the block before. A line is plain when each field is unquoted and holds no
// quote, or is quoted from its first byte to the byte before the separator or
// line break that ends it, with no quote and no line break between; as
// masks: quotes that open inside a field, quotes that close before anything
// but the end of a field, and line breaks inside quotes are faults.
class EndFinder {
 public:
  // Finds where the fields of a block end, from its bytes `bits` and the
  // parity of its quotes `quoteParity`; false when the block holds the
  // start of a line that is not plain, whose line end and those after it are
  // left out.
  [[gnu::always_inline]] bool findEnds(const BlockBits& bits, std::uint64_t quoteParity,
                                       BlockEnds& out) {
    const std::uint64_t inside = quoteParity ^ inQuotes_;
    inQuotes_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
    const std::uint64_t breaks = bits.crs | bits.lfs;
    const std::uint64_t bounds = (bits.separators | breaks) & ~inside;
    const std::uint64_t opening = bits.quotes & inside;
    const std::uint64_t closing = bits.quotes & ~inside;
    const std::uint64_t faults = (opening & ~((bounds << 1) | lastBounds_ >> 63)) |
                                 (((closing << 1) | lastClosing_ >> 63) & ~bounds) |
                                 (breaks & inside);
    lastBounds_ = bounds;
    lastClosing_ = closing;
    // Of CR LF the LF ends the line (a CR at the end of a block ends it
    // itself, and the LF after it is an empty line).
    std::uint64_t ends = bounds & ~(bits.crs & (bits.lfs >> 1));
    if (faults != 0) ends &= (faults & (0 - faults)) - 1;
    out.ends = ends;
    out.lineEnds = ends & breaks;
    out.lfs = bits.lfs;
    out.crLfs = bits.lfs & (bits.crs << 1);
    // Separators outside quotes are no field's bytes; tabs inside are.
    out.unprintable = ~(bits.printable | bounds);
    return faults == 0;
  }

 private:
  // Whether the last byte before the block was inside quotes (all ones); the
  // bounds and closing quotes of the block before, of which the last bit
  // counts. The bytes begin at a field.
  std::uint64_t inQuotes_ = 0;
  std::uint64_t lastBounds_ = std::uint64_t{1} << 63;
  std::uint64_t lastClosing_ = 0;
};

// The fields and records of the bytes of a call, taken block after block
// from the ends found in them, up to the first line that is not plain.
class Scan {
 public:
  Scan(std::string_view bytes, long line, std::vector<std::string_view>& fields,
       const CsvReader::RecordHandler& onRecord, const QuietRecords& quiet)
      : data_(bytes.data()),
        line_(line),
        fieldRoom_(&fields),
        onRecord_(&onRecord),
        quiet_(quiet),
        lineStart_(data_),
        fieldStart_(data_),
        unprintableEnd_(data_) {
    room();
  }

  long line() const { return line_; }
  std::size_t taken() const { return static_cast<std::size_t>(lineStart_ - data_); }

  // Takes the fields of the block at `blockStart` that end where `block`
  // says, and hands over each record that ends among them.
  [[gnu::always_inline]] void takeFields(const char* blockStart, const BlockEnds& block) {
    if (field_ > roomEnd_) room();
    std::uint64_t ends = block.ends;
    const std::uint64_t lineEnds = block.lineEnds;
    const std::uint64_t unprintable = block.unprintable;
    while (ends != 0) {
      const int bit = std::countr_zero(ends);
      const char* const at = blockStart + bit;
      ends &= ends - 1;
      // Most fields are not quoted.
      if (*fieldStart_ != '"') [[likely]] {
        *field_++ = std::string_view(fieldStart_, static_cast<std::size_t>(at - fieldStart_));
      } else {
        *field_++ =
            std::string_view(fieldStart_ + 1, static_cast<std::size_t>(at - fieldStart_) - 2);
      }
      fieldStart_ = at + 1;
      if ((lineEnds >> bit & 1) == 0) continue;
      // The CR of CR LF is no field's byte. (An LF after a CR that ended the
      // block before ends an empty line, whichever way it is counted.)
      const std::size_t cr = block.crLfs >> bit & 1;
      // A line that holds nothing is no record.
      if (at - cr > lineStart_) {
        field_[-1] = std::string_view(field_[-1].data(), field_[-1].size() - cr);
        const char* unprintableEnd = unprintableEnd_;
        if (unprintable != 0) {
          const std::uint64_t before = unprintable & ((std::uint64_t{1} << bit) - 1);
          if (before != 0) unprintableEnd = endOfLast(blockStart, before);
        }
        handOver(unprintableEnd <= lineStart_);
      }
      line_ += static_cast<long>(block.lfs >> bit & 1);
      field_ = fields_;
      lineStart_ = fieldStart_;
    }
    if (unprintable != 0) unprintableEnd_ = endOfLast(blockStart, unprintable);
  }

 private:
  void handOver(bool printable) {
    const auto count = static_cast<std::size_t>(field_ - fields_);
    if (quiet_.count != nullptr && printable && count <= quiet_.mostFields) {
      std::size_t longest = 0;
      for (const std::string_view* field = fields_; field != field_; ++field)
        longest = std::max(longest, field->size());
      if (longest <= quiet_.longestField) {
        ++*quiet_.count;
        return;
      }
    }
    (*onRecord_)(CsvRecord{{fields_, count}, line_, printable});
  }

  // Just after the last byte of the block whose bit is set in `bits`.
  static const char* endOfLast(const char* blockStart, std::uint64_t bits) {
    return blockStart + (BlockSize - static_cast<std::size_t>(std::countl_zero(bits)));
  }

  // Makes room for a block's fields after those of the record under way.
  void room() {
    const std::size_t used = static_cast<std::size_t>(field_ - fields_);
    fields_ = grownRoom(*fieldRoom_, used + 2 * BlockSize);
    field_ = fields_ + used;
    roomEnd_ = fields_ + fieldRoom_->size() - BlockSize;
  }

  // A copy of the scan is what a reader works on, held in registers.
  const char* data_;
  long line_;
  std::vector<std::string_view>* fieldRoom_;
  const CsvReader::RecordHandler* onRecord_;
  QuietRecords quiet_;
  std::string_view* fields_ = nullptr;
  std::string_view* field_ = nullptr;    // the next field's place
  std::string_view* roomEnd_ = nullptr;  // room for a block's fields up to here
  const char* lineStart_;                // of the line under way
  const char* fieldStart_;               // of the field under way
  const char* unprintableEnd_;           // just after the last byte that makes a line unprintable
};

// Each width finds the ends in up to `count` blocks from `blocks` into
// `out`, and says how many blocks it looked at: all of them, unless it ends at
// a block that holds a line that is not plain (`plain` false).
using EndFinding = std::size_t (*)(EndFinder& finder, const unsigned char* blocks,
                                   std::size_t count, char separator, BlockEnds* out, bool& plain);

// Reads `count` blocks from `blocks`, which are the bytes from `blockStart`
// on (or a copy of them), a batch at a time: the ends found, then the fields
// taken; false once the scan has ended.
template <EndFinding find>
[[gnu::always_inline]] inline bool readBlocks(Scan& shared, EndFinder& finder,
                                              const unsigned char* blocks, std::size_t count,
                                              const char* blockStart, char separator) {
  Scan scan = shared;
  BlockEnds batch[Batch];
  bool plain = true;
  while (plain && count != 0) {
    const std::size_t found = find(finder, blocks, std::min(Batch, count), separator, batch, plain);
    for (std::size_t i = 0; i < found; ++i) scan.takeFields(blockStart + i * BlockSize, batch[i]);
    count -= found;
    blocks += found * BlockSize;
    blockStart += found * BlockSize;
  }
  shared = scan;
  return plain;
}

using BlockReader = bool (*)(Scan& scan, EndFinder& finder, const unsigned char* blocks,
                             std::size_t count, const char* blockStart, char separator);

[[gnu::noinline]] std::size_t findBytewise(EndFinder& shared, const unsigned char* blocks,
                                           std::size_t count, char separator, BlockEnds* out,
                                           bool& plain) {
  EndFinder finder = shared;
  const auto sep = static_cast<unsigned char>(separator);
  bool clean = true;
  std::size_t found = 0;
  while (clean && found < count) {
    const unsigned char* const block = blocks + found * BlockSize;
    BlockBits bits{};
    for (std::size_t i = 0; i < BlockSize; ++i) {
      const unsigned char c = block[i];
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (c == sep) bits.separators |= bit;
      if (c == '"') bits.quotes |= bit;
      if (c == '\r') bits.crs |= bit;
      if (c == '\n') bits.lfs |= bit;
      if (c >= 0x20 && c < 0x7F) bits.printable |= bit;
    }
    clean = finder.findEnds(bits, prefixParity(bits.quotes), out[found++]);
  }
  shared = finder;
  plain = clean;
  return found;
}

bool readBytewise(Scan& scan, EndFinder& finder, const unsigned char* blocks, std::size_t count,
                  const char* blockStart, char separator) {
  return readBlocks<findBytewise>(scan, finder, blocks, count, blockStart, separator);
}

#if defined(__x86_64__)

// Bit i: byte i of the four sixteens has its top bit set.
std::uint64_t sse2Mask(__m128i a, __m128i b, __m128i c, __m128i d) {
  const auto mask = [](__m128i v) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)));
  };
  return mask(a) | mask(b) << 16 | mask(c) << 32 | mask(d) << 48;
}

[[gnu::noinline]] std::size_t findSse2(EndFinder& shared, const unsigned char* blocks,
                                       std::size_t count, char separator, BlockEnds* out,
                                       bool& plain) {
  EndFinder finder = shared;
  const __m128i sep = _mm_set1_epi8(separator);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i one = _mm_set1_epi8(1);
  const __m128i space = _mm_set1_epi8(0x20);
  bool clean = true;
  std::size_t found = 0;
  while (clean && found < count) {
    const unsigned char* const block = blocks + found * BlockSize;
    __m128i b[4];
    for (int i = 0; i < 4; ++i)
      b[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    const auto match = [&](__m128i v) {
      return sse2Mask(_mm_cmpeq_epi8(b[0], v), _mm_cmpeq_epi8(b[1], v), _mm_cmpeq_epi8(b[2], v),
                      _mm_cmpeq_epi8(b[3], v));
    };
    // 32 to 126 are those that, one higher, are above 32 as signed bytes.
    const auto printable = [&](__m128i v) { return _mm_cmpgt_epi8(_mm_add_epi8(v, one), space); };
    BlockBits bits;
    bits.separators = match(sep);
    bits.quotes = match(quote);
    bits.crs = match(cr);
    bits.lfs = match(lf);
    bits.printable = sse2Mask(printable(b[0]), printable(b[1]), printable(b[2]), printable(b[3]));
    clean = finder.findEnds(bits, prefixParity(bits.quotes), out[found++]);
  }
  shared = finder;
  plain = clean;
  return found;
}

bool readSse2(Scan& scan, EndFinder& finder, const unsigned char* blocks, std::size_t count,
              const char* blockStart, char separator) {
  return readBlocks<findSse2>(scan, finder, blocks, count, blockStart, separator);
}

// The AVX2 reader is compiled for AVX2 (and the bit instructions of the
// same processors) alone, and runs only where the processor has them.
[[gnu::target("avx2,bmi,bmi2,pclmul"), gnu::always_inline]] inline std::uint64_t avx2Mask(
    __m256i low, __m256i high) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

[[gnu::target("avx2,bmi,bmi2,pclmul"), gnu::noinline]] std::size_t findAvx2(
    EndFinder& shared, const unsigned char* blocks, std::size_t count, char separator,
    BlockEnds* out, bool& plain) {
  EndFinder finder = shared;
  const __m256i sep = _mm256_set1_epi8(separator);
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i space = _mm256_set1_epi8(0x20);
  const __m128i allOnes = _mm_set1_epi8(-1);
  bool clean = true;
  std::size_t found = 0;
  while (clean && found < count) {
    const unsigned char* const block = blocks + found * BlockSize;
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    BlockBits bits;
    bits.separators = avx2Mask(_mm256_cmpeq_epi8(low, sep), _mm256_cmpeq_epi8(high, sep));
    bits.quotes = avx2Mask(_mm256_cmpeq_epi8(low, quote), _mm256_cmpeq_epi8(high, quote));
    bits.crs = avx2Mask(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(high, cr));
    bits.lfs = avx2Mask(_mm256_cmpeq_epi8(low, lf), _mm256_cmpeq_epi8(high, lf));
    bits.printable = avx2Mask(_mm256_cmpgt_epi8(_mm256_add_epi8(low, one), space),
                              _mm256_cmpgt_epi8(_mm256_add_epi8(high, one), space));
    // A carry-less product with all ones is the running parity.
    const auto parity = static_cast<std::uint64_t>(_mm_cvtsi128_si64(
        _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(bits.quotes)), allOnes, 0)));
    clean = finder.findEnds(bits, parity, out[found++]);
  }
  shared = finder;
  plain = clean;
  return found;
}

[[gnu::target("avx2,bmi,bmi2,pclmul")]] bool readAvx2(Scan& scan, EndFinder& finder,
                                                      const unsigned char* blocks,
                                                      std::size_t count, const char* blockStart,
                                                      char separator) {
  return readBlocks<findAvx2>(scan, finder, blocks, count, blockStart, separator);
}

#endif

BlockReader readerFor(ScanWidth width) {
#if defined(__x86_64__)
  if (width == ScanWidth::Avx2) return readAvx2;
  if (width == ScanWidth::Sse2) return readSse2;
#endif
  return readBytewise;
}

}  // namespace

bool scanWidthRuns(ScanWidth width) {
  switch (width) {
    case ScanWidth::Bytewise:
      return true;
#if defined(__x86_64__)
    case ScanWidth::Sse2:
      return true;
    case ScanWidth::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
             __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("pclmul");
#endif
    default:
      return false;
  }
}

ScanWidth widestScanWidth() {
  static const ScanWidth widest = scanWidthRuns(ScanWidth::Avx2)   ? ScanWidth::Avx2
                                  : scanWidthRuns(ScanWidth::Sse2) ? ScanWidth::Sse2
                                                                   : ScanWidth::Bytewise;
  return widest;
}

std::size_t takePlainLines(std::string_view bytes, char separator, ScanWidth width, long& line,
                           std::vector<std::string_view>& fields,
                           const CsvReader::RecordHandler& onRecord,
                           const QuietRecords& quiet) {
  Scan scan(bytes, line, fields, onRecord, quiet);
  EndFinder finder;
  const BlockReader read = readerFor(width);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t whole = bytes.size() / BlockSize;
  if (read(scan, finder, data, whole, bytes.data(), separator) && bytes.size() % BlockSize != 0) {
    // The last bytes, filled out with a letter, which is nothing to the scan.
    unsigned char last[BlockSize];
    std::memset(last, 'x', sizeof last);
    std::memcpy(last, data + whole * BlockSize, bytes.size() % BlockSize);
    read(scan, finder, last, 1, bytes.data() + whole * BlockSize, separator);
  }
  line = scan.line();
  return scan.taken();
}

}  // namespace varnello
