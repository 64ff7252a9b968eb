#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "toolkit/devices/printer_target.h"

namespace varnello {

// A printer target in front of another that counts the bytes of the print:
// those handed to the printer (whole blocks it accepted), for the progress
// line, and those the printer took, as it says, for what a fault or a stop
// reports. The watcher hears after every block and while the printer keeps
// the print waiting.
class CountingTarget : public PrinterTarget {
 public:
  // `printerBusy`: the printer is busy with another job and has not taken
  // the print yet.
  using Watcher = std::function<void(std::uint64_t sent, bool printerBusy)>;

  CountingTarget(PrinterTarget& printer, Watcher watcher);
  ~CountingTarget() override;
  CountingTarget(const CountingTarget&) = delete;
  CountingTarget& operator=(const CountingTarget&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  void endJob() override;
  void abortJob() noexcept override;
  void nameJob(const std::string& name) override { printer_.nameJob(name); }
  std::size_t blockSize() const override { return printer_.blockSize(); }
  void expectJobBytes(std::uint64_t bytes) override { printer_.expectJobBytes(bytes); }

  std::optional<std::uint64_t> jobBytesTaken() const noexcept override {
    return printer_.jobBytesTaken();
  }
  bool waitsForBusyPrinter() const noexcept override { return printer_.waitsForBusyPrinter(); }

  // Bytes of the print handed over whole, and of those the ones the
  // printer took, by its own count where it keeps one.
  std::uint64_t sent() const { return sent_; }
  std::uint64_t taken() const { return printer_.jobBytesTaken().value_or(sent_); }
  bool takenUnconfirmed() const { return printer_.takenUnconfirmed(); }

 private:
  PrinterTarget& printer_;
  Watcher watcher_;
  std::uint64_t sent_ = 0;
};

}  // namespace varnello
