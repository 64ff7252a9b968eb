#pragma once

#include <string>

#include "toolkit/devices/printer_target.h"

namespace varnello {

// A regular file, appended to and created when missing; also a FIFO or any
// other path that is not a character device. A FIFO's reader has a printer's
// faults (none: 68, gone: 25, taking nothing: 24); every other failure
// carries the system's words naming the file ("Cannot write labels.prn: No
// space left on device").
class FilePrinterTarget : public PrinterTarget {
 public:
  explicit FilePrinterTarget(std::string path);
  ~FilePrinterTarget() override;
  FilePrinterTarget(const FilePrinterTarget&) = delete;
  FilePrinterTarget& operator=(const FilePrinterTarget&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  void endJob() override;
  void abortJob() noexcept override;
  // RegularFileBlockSize for a regular file, or a path where there is none
  // yet (one is made); a FIFO or a device gets a printer's.
  std::size_t blockSize() const override { return blockSize_; }
  static constexpr std::size_t RegularFileBlockSize = 256 * 1024;

 private:
  [[noreturn]] void fault(const char* doing, int error);

  std::string path_;
  int fd_ = -1;
  std::size_t blockSize_;
};

}  // namespace varnello
