#pragma once

#include <cstdint>
#include <span>

#include "toolkit/devices/printer_target.h"

namespace varnello {

// The printer of `print --preview`: the bytes of the print kept in an unnamed
// file in $TMPDIR (else /tmp), to be drawn once the print has ended, so that
// memory does not grow with the print. A failed write is a printer fault (57).
class PreviewSpool : public PrinterTarget {
 public:
  PreviewSpool();
  ~PreviewSpool() override;
  PreviewSpool(const PreviewSpool&) = delete;
  PreviewSpool& operator=(const PreviewSpool&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  void endJob() override {}
  void abortJob() noexcept override {}

  // The spool, at its start, for reading what was printed.
  int rewound();

 private:
  int fd_ = -1;
};

}  // namespace varnello
