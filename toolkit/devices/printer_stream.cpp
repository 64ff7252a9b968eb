#include "toolkit/devices/printer_stream.h"

#include <algorithm>
#include <cstring>

#include "toolkit/forms/error.h"

namespace varnello {

namespace {

constexpr std::uint8_t Cr = 13;
constexpr std::uint8_t Lf = 10;

// A plain loop the compiler vectorises: label lines are counted at memory speed.
std::size_t columnsTaken(const std::uint8_t* bytes, std::size_t count) {
  std::size_t taken = 0;
  for (std::size_t i = 0; i < count; ++i) taken += bytes[i] >= 32 ? 1 : 0;
  return taken;
}

}  // namespace

PrinterStream::PrinterStream(PrinterTarget* target) : target_(target), buffer_(BlockSize) {}

void PrinterStream::requireTarget() const {
  if (target_ == nullptr) throw Error(err::DeviceUnavailable);
}

void PrinterStream::put(std::uint8_t byte) {
  if (used_ == buffer_.size()) sendBuffer();
  buffer_[used_++] = byte;
}

void PrinterStream::append(const std::uint8_t* bytes, std::size_t count) {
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
  put(Cr);
  put(Lf);
  column_ = 0;
}

void PrinterStream::send(std::uint8_t byte) {
  if (byte == Lf && afterCr_) {
    afterCr_ = false;
    return;
  }
  afterCr_ = false;
  if (byte == Cr) {
    lineEnd();
    afterCr_ = true;
    return;
  }
  put(byte);
  if (byte >= 32 && ++column_ == Width) lineEnd();
}

void PrinterStream::print(std::string_view text) {
  requireTarget();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t count = text.size();
  const std::size_t taken = columnsTaken(bytes, count);
  if (column_ > 0 && taken > static_cast<std::size_t>(Width - column_)) lineEnd();
  if (taken == count && taken <= static_cast<std::size_t>(Width - column_)) {
    // No control code and no break inside: the bytes go out as they are.
    append(bytes, count);
    column_ += static_cast<int>(count);
    if (count > 0) afterCr_ = false;
    if (column_ == Width) lineEnd();
    return;
  }
  for (std::size_t i = 0; i < count; ++i) send(bytes[i]);
}

void PrinterStream::printLine(std::string_view text) {
  print(text);
  send(Cr);
  send(Lf);
}

void PrinterStream::sendBuffer() {
  if (used_ == 0) return;
  const std::size_t count = used_;
  used_ = 0;
  try {
    target_->write({buffer_.data(), count});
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
