#include "toolkit/devices/printer_stream.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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
  std::uint64_t all = Top;
  std::size_t i = 0;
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

PrinterStream::PrinterStream(PrinterTarget* target) : target_(target), buffer_(BlockSize) {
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
  if (byte >= 32 && ++column_ == Width) lineEnd();
}

void PrinterStream::sendItem(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t count = text.size();
  const std::size_t room = static_cast<std::size_t>(Width - column_);
  const bool plain = sequence_.left == 0 && allTakeAColumn(bytes, count);
  const std::size_t taken = plain ? count : columnsOf(bytes, count);
  if (column_ > 0 && taken > room) lineEnd();
  if (plain && taken <= static_cast<std::size_t>(Width - column_)) {
    // No control code and no break inside: the bytes go out as they are.
    append(bytes, count);
    column_ += static_cast<int>(count);
    if (count > 0) afterCr_ = false;
    if (column_ == Width) lineEnd();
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
    const std::size_t limit = std::min(count - i, static_cast<std::size_t>(Width - column_));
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
    if (column_ == Width) lineEnd();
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
// itself unchanged.
bool PrinterStream::goesOutUnchanged(std::string_view text) const {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t count = text.size();
  if (count == 0) return true;
  if (sequence_.left != 0 || hasEscape(bytes, count)) return false;
  if (column_ > 0 && columnsTaken(bytes, count) > static_cast<std::size_t>(Width - column_))
    return false;
  if (afterCr_ && bytes[0] == LineFeed) return false;
  // Line by line: the columns of the bytes up to each CR (which must have its
  // LF) stay below the width.
  std::size_t column = static_cast<std::size_t>(column_);
  std::size_t i = 0;
  while (i < count) {
    const void* cr = std::memchr(bytes + i, CarriageReturn, count - i);
    const std::size_t end =
        cr == nullptr ? count
                      : static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - bytes);
    column += columnsTaken(bytes + i, end - i);
    if (column >= static_cast<std::size_t>(Width)) return false;
    if (end == count) break;
    if (end + 1 == count || bytes[end + 1] != LineFeed) return false;
    column = 0;
    i = end + 2;
  }
  return column == static_cast<std::size_t>(column_);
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

void PrinterStream::sendBuffer() {
  if (used_ == 0) return;
  const std::size_t count = used_;
  used_ = 0;
  try {
    target_->write({buffer_.data(), count});
    checkpoint();
  } catch (...) {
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
  try {
    target_->endJob();
  } catch (...) {
    target_->abortJob();
    throw;
  }
}

void PrinterStream::abortJob() noexcept {
  used_ = 0;
  if (target_ != nullptr) target_->abortJob();
}

}  // namespace varnello
