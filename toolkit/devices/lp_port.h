#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace varnello {

// The lp status byte (LPGETSTATUS).
inline constexpr std::uint8_t LpPaperOut = 0x20;
inline constexpr std::uint8_t LpSelected = 0x10;
inline constexpr std::uint8_t LpNoError = 0x08;  // low means error

// A character device as the lp target sees it. The system one does the
// syscalls and ioctls; tests give a scripted one, since no lp device exists
// where they run.
class LpPort {
 public:
  virtual ~LpPort() = default;
  // Opens for writing without blocking and sets abort-on-error (LPABORT) where
  // the device is a printer port. Returns 0 or an errno value.
  virtual int open(const std::string& path) = 0;
  virtual void close() noexcept = 0;
  // The status byte; none for a device that has no printer status.
  virtual std::optional<std::uint8_t> status() = 0;
  // Bytes taken, or minus the errno value (-EAGAIN when nothing can go now).
  virtual long write(std::span<const std::uint8_t> bytes) = 0;
  // Waits at most `limit` for the device to take more.
  virtual void wait(std::chrono::milliseconds limit) = 0;
  virtual std::chrono::steady_clock::time_point now() = 0;
};

std::unique_ptr<LpPort> makeSystemLpPort();

}  // namespace varnello
