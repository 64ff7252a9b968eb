#include "toolkit/devices/printer_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "toolkit/core/control_codes.h"
#include "toolkit/core/error.h"

namespace varnello {

namespace {

constexpr std::uint8_t Esc = 27;

// The parameter bytes after the command byte of "ESC command" in ESC/P. The
// commands whose data has a length of its own (graphics, tab lists) are not
// sent by this program and count as taking none.
int parameterCount(std::uint8_t command) {
  constexpr std::string_view One = " !%+-/3ACIJNQRSUWaijklmpqrstwx\x19";
  constexpr std::string_view Two = "$?\\cef";
  constexpr std::string_view Three = ":X";
  const char c = static_cast<char>(command);
  if (c == 0) return 0;
  if (One.find(c) != std::string_view::npos) return 1;
  if (Two.find(c) != std::string_view::npos) return 2;
  if (Three.find(c) != std::string_view::npos) return 3;
  return 0;
}

bool hasEscape(const std::uint8_t* bytes, std::size_t count) {
  return count > 0 && std::memchr(bytes, Esc, count) != nullptr;
}

// Eight bytes at a time: a byte takes a column when one of its top three bits
// is set, which leaves the top bit of its lane in `marks`. Label lines are
// checked at memory speed.
constexpr std::uint64_t High = 0xE0E0E0E0E0E0E0E0u;
constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Fu;
constexpr std::uint64_t Top = 0x8080808080808080u;

std::uint64_t marks(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return (((word & High) >> 5) + Low7) & Top;
}

bool takesAColumn(std::uint8_t byte) { return byte >= 32; }

bool allTakeAColumn(const std::uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (count >= 16) {
    // A byte below 32 is its own minimum with 31.
    const __m128i last = _mm_set1_epi8(31);
    const auto codes = [&](std::size_t at) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      return _mm_cmpeq_epi8(_mm_min_epu8(block, last), block);
    };
    __m128i found = codes(count - 16);  // the last sixteen, some looked at twice
    for (; i + 16 <= count; i += 16) found = _mm_or_si128(found, codes(i));
    return _mm_movemask_epi8(found) == 0;
  }
#endif
  std::uint64_t all = Top;
  for (; i + 8 <= count; i += 8) all &= marks(bytes + i);
  bool every = all == Top;
  for (; i < count; ++i) every &= takesAColumn(bytes[i]);
  return every;
}

std::size_t columnsTaken(const std::uint8_t* bytes, std::size_t count) {
  constexpr std::uint64_t Ones = 0x0101010101010101u;
  std::size_t taken = 0;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8)
    taken += static_cast<std::size_t>(((marks(bytes + i) >> 7) * Ones) >> 56);
  for (; i < count; ++i) taken += takesAColumn(bytes[i]) ? 1 : 0;
  return taken;
}

// Bit i: byte at + i is a control code (below 32), sixteen at a time.
std::uint32_t controlCodes(const std::uint8_t* bytes, std::size_t at, std::size_t count) {
  const std::size_t left = std::min<std::size_t>(count - at, 16);
#if defined(__SSE2__)
  // Near the end the sixteen bytes that end the item, of which the first
  // were looked at before.
  if (left == 16 || count >= 16) {
    const std::size_t from = left == 16 ? at : count - 16;
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
    const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(31)), block);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(below)) >> (16 - left);
  }
#endif
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < left; ++i)
    if (!takesAColumn(bytes[at + i])) mask |= std::uint32_t{1} << i;
  return mask;
}

}  // namespace

bool PrinterStream::Sequence::take(std::uint8_t byte) {
  if (left == 0) {
    if (byte != Esc) return false;
    left = -1;
    return true;
  }
  if (left < 0) {
    // ESC ESC: the first one has no command; the second starts the sequence.
    if (byte == Esc) return true;
    command = byte;
    left = parameterCount(byte);
    return true;
  }
  if (command == 'C' && byte == 0) {
    command = 0;  // ESC C NUL n: the page length in inches
    return true;
  }
  --left;
  return true;
}

std::size_t PrinterStream::columnsOf(const std::uint8_t* bytes, std::size_t count) const {
  if (sequence_.left == 0 && !hasEscape(bytes, count)) return columnsTaken(bytes, count);
  Sequence sequence = sequence_;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!sequence.take(bytes[i]) && takesAColumn(bytes[i])) ++taken;
  }
  return taken;
}

PrinterStream::PrinterStream(PrinterTarget* target)
    : target_(target), buffer_(target != nullptr ? target->blockSize() : BlockSize) {
  if (target_ != nullptr) target_->setWaitHook([this] { checkpoint(); });
}

PrinterStream::~PrinterStream() {
  if (target_ != nullptr) target_->setWaitHook({});
}

void PrinterStream::checkpoint() const {
  if (stopCheck_) stopCheck_();
  if (progressHook_) progressHook_();
}

void PrinterStream::requireTarget() const {
  if (target_ == nullptr) throw Error(err::DeviceUnavailable);
}

void PrinterStream::put(std::uint8_t byte) {
  if (used_ == buffer_.size()) sendBuffer();
  buffer_[used_++] = byte;
}

void PrinterStream::append(const std::uint8_t* bytes, std::size_t count) {
  if (count <= buffer_.size() - used_) {
    std::memcpy(buffer_.data() + used_, bytes, count);
    used_ += count;
    return;
  }
  while (count > 0) {
    if (used_ == buffer_.size()) sendBuffer();
    const std::size_t part = std::min(count, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes, part);
    used_ += part;
    bytes += part;
    count -= part;
  }
}

// A line end the stream adds itself. It does not swallow an LF that follows:
// only an LF right after a CR of the caller's is already sent.
void PrinterStream::lineEnd() {
  if (buffer_.size() - used_ >= 2) {
    buffer_[used_++] = CarriageReturn;
    buffer_[used_++] = LineFeed;
  } else {
    put(CarriageReturn);
    put(LineFeed);
  }
  column_ = 0;
}

void PrinterStream::send(std::uint8_t byte) {
  if (byte == LineFeed && afterCr_) {
    afterCr_ = false;
    return;
  }
  afterCr_ = false;
  if (byte == CarriageReturn) {
    lineEnd();
    afterCr_ = true;
    return;
  }
  put(byte);
  if (byte >= 32 && ++column_ == width_) lineEnd();
}

void PrinterStream::sendItem(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t count = text.size();
  const std::size_t room = static_cast<std::size_t>(width_ - column_);
  const bool plain = sequence_.left == 0 && allTakeAColumn(bytes, count);
  const std::size_t taken = plain ? count : columnsOf(bytes, count);
  if (column_ > 0 && taken > room) lineEnd();
  if (plain && taken <= static_cast<std::size_t>(width_ - column_)) {
    // No control code and no break inside: the bytes go out as they are.
    append(bytes, count);
    column_ += static_cast<int>(count);
    if (count > 0) afterCr_ = false;
    if (column_ == width_) lineEnd();
    return;
  }
  std::size_t i = 0;
  while (i < count) {
    if (sequence_.take(bytes[i])) {
      put(bytes[i++]);
      afterCr_ = false;
      continue;
    }
    // Runs of printing bytes up to the end of the line go out in one piece.
    const std::size_t limit = std::min(count - i, static_cast<std::size_t>(width_ - column_));
    std::size_t run = 0;
    while (run < limit && takesAColumn(bytes[i + run])) ++run;
    if (run == 0) {
      send(bytes[i++]);
      continue;
    }
    append(bytes + i, run);
    i += run;
    column_ += static_cast<int>(run);
    afterCr_ = false;
    if (column_ == width_) lineEnd();
  }
}

void PrinterStream::print(std::string_view text) {
  requireTarget();
  sendItem(text);
}

// The CR LF of a line item: the CR goes out with its LF, and the LF after it
// is dropped, whatever came before.
void PrinterStream::printLine(std::string_view text) {
  requireTarget();
  sendItem(text);
  lineEnd();
  afterCr_ = false;
}

// Whether the item would go out byte for byte, with no line end added and no
// LF dropped, and end in the column it started in, so that it can follow
// itself unchanged: no ESC, every CR followed by its LF, the columns of each
// line below the width. Only the control codes need a look of their own;
// every other byte takes a column.
bool PrinterStream::goesOutUnchanged(std::string_view text) const {
  if (text.empty()) return true;
  if (sequence_.left != 0) return false;
  if (afterCr_ && text.front() == LineFeed) return false;
  return goesOutUnchangedFrom(text, column_);
}

bool PrinterStream::goesOutUnchangedFrom(std::string_view text, int startColumn) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t count = text.size();
  if (count == 0) return true;
  std::size_t column = static_cast<std::size_t>(startColumn);
  std::size_t controls = 0;      // in the whole item
  std::size_t lineStart = 0;     // where the columns of the line begin
  std::size_t lineControls = 0;  // control codes of the line since then
  for (std::size_t block = 0; block < count; block += 16) {
    for (std::uint32_t mask = controlCodes(bytes, block, count); mask != 0; mask &= mask - 1) {
      const auto bit = static_cast<std::size_t>(std::countr_zero(mask));
      const std::size_t at = block + bit;
      ++controls;
      if (at < lineStart) continue;  // the LF of a CR LF in the block before
      const std::uint8_t byte = bytes[at];
      if (byte == CarriageReturn) {
        column += at - lineStart - lineControls;
        if (column >= static_cast<std::size_t>(Width)) return false;
        if (at + 1 == count || bytes[at + 1] != LineFeed) return false;
        column = 0;
        lineStart = at + 2;
        lineControls = 0;
        // Its LF, when in this block, is passed over with it.
        if (bit < 15) {
          mask &= mask - 1;
          ++controls;
        }
        continue;
      }
      if (byte == Esc) return false;
      ++lineControls;
    }
  }
  column += count - lineStart - lineControls;
  if (column >= static_cast<std::size_t>(Width)) return false;
  if (startColumn > 0 && count - controls > static_cast<std::size_t>(Width - startColumn))
    return false;
  return column == static_cast<std::size_t>(startColumn);
}

void PrinterStream::printRepeated(std::string_view text, std::size_t times) {
  requireTarget();
  if (times == 0 || text.empty()) return;
  if (!goesOutUnchanged(text)) {
    for (std::size_t i = 0; i < times; ++i) sendItem(text);
    return;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t i = 0; i < times; ++i) append(bytes, text.size());
  afterCr_ = false;
}

bool PrinterStream::printIfUnchanged(std::string_view text) {
  requireTarget();
  if (text.empty()) return true;
  if (!goesOutUnchanged(text)) return false;
  append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  afterCr_ = false;
  return true;
}

PrinterStream::CheckedItem PrinterStream::check(std::string_view bytes) const {
  CheckedItem item;
  item.bytes_.assign(bytes);
  item.column_ = column_;
  item.unchanged_ = goesOutUnchangedFrom(bytes, column_);
  return item;
}

bool PrinterStream::printJudgedItem(const CheckedItem& item) {
  const std::string_view text = item.bytes();
  // Elsewhere than where it was judged, it is judged again.
  if (text.empty() || item.column_ != column_ || sequence_.left != 0 ||
      (afterCr_ && text.front() == LineFeed))
    return printIfUnchanged(text);
  requireTarget();
  if (!item.unchanged_) return false;
  append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  afterCr_ = false;
  return true;
}

void PrinterStream::sendBuffer() {
  if (used_ == 0) return;
  const std::size_t count = used_;
  used_ = 0;
  if (jobEnded_) {
    jobHandedOver_ = 0;
    jobEnded_ = false;
  }
  try {
    target_->write({buffer_.data(), count});
    jobHandedOver_ += count;
    checkpoint();
  } catch (...) {
    jobEnded_ = true;
    target_->abortJob();
    throw;
  }
}

void PrinterStream::flush() {
  if (target_ == nullptr) return;
  sendBuffer();
}

void PrinterStream::endJob() {
  if (target_ == nullptr) return;
  sendBuffer();
  jobEnded_ = true;
  try {
    target_->endJob();
  } catch (...) {
    target_->abortJob();
    throw;
  }
}

void PrinterStream::abortJob() noexcept {
  used_ = 0;
  jobEnded_ = true;
  if (target_ != nullptr) target_->abortJob();
}

std::uint64_t PrinterStream::jobBytesTaken() const {
  if (target_ == nullptr) return 0;
  return target_->jobBytesTaken().value_or(jobHandedOver_);
}

}  // namespace varnello
