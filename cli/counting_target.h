#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "toolkit/devices/printer_target.h"

namespace varnello {

// A printer target in front of another that counts the bytes the printer
// took: only blocks it took whole count, so that after a fault the count
// never claims a byte that may not have arrived. The watcher hears after
// every block and while the printer keeps the print waiting.
class CountingTarget : public PrinterTarget {
 public:
  using Watcher = std::function<void(std::uint64_t taken)>;

  CountingTarget(PrinterTarget& printer, Watcher watcher);
  ~CountingTarget() override;
  CountingTarget(const CountingTarget&) = delete;
  CountingTarget& operator=(const CountingTarget&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  void endJob() override;
  void abortJob() noexcept override;
  std::size_t blockSize() const override { return printer_.blockSize(); }
  void expectJobBytes(std::uint64_t bytes) override { printer_.expectJobBytes(bytes); }

  std::uint64_t taken() const { return taken_; }

 private:
  PrinterTarget& printer_;
  Watcher watcher_;
  std::uint64_t taken_ = 0;
};

}  // namespace varnello
