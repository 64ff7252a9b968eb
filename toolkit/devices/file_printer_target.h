#pragma once

#include <string>

#include "toolkit/devices/printer_target.h"

namespace varnello {

// A regular file, appended to and created when missing; also a FIFO or any
// other path that is not a character device.
class FilePrinterTarget : public PrinterTarget {
 public:
  explicit FilePrinterTarget(std::string path);
  ~FilePrinterTarget() override;
  FilePrinterTarget(const FilePrinterTarget&) = delete;
  FilePrinterTarget& operator=(const FilePrinterTarget&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  void endJob() override;
  void abortJob() noexcept override;

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace varnello
