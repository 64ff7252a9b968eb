#pragma once

#include <memory>
#include <string>

#include "toolkit/devices/lp_port.h"
#include "toolkit/devices/printer_target.h"

namespace varnello {

// A character device: an lp printer port (/dev/usb/lp0, /dev/lp0), whose
// status byte tells out of paper (27) from offline or fault (25), or any
// other device, which is written as it is. A write that makes no progress for
// the no-progress time is 24. A missing device is never created.
class LpPrinterTarget : public PrinterTarget {
 public:
  explicit LpPrinterTarget(std::string path, std::unique_ptr<LpPort> port = makeSystemLpPort());
  ~LpPrinterTarget() override;
  LpPrinterTarget(const LpPrinterTarget&) = delete;
  LpPrinterTarget& operator=(const LpPrinterTarget&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  void endJob() override;
  void abortJob() noexcept override;
  // What the device took, a write cut short included.
  std::optional<std::uint64_t> jobBytesTaken() const noexcept override { return jobTaken_; }

 private:
  void checkStatus();

  std::string path_;
  std::unique_ptr<LpPort> port_;
  bool open_ = false;
  std::uint64_t jobTaken_ = 0;
};

}  // namespace varnello
