#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "toolkit/devices/printer_target.h"

namespace varnello {

// A printer that keeps what it receives, for tests. It can be told to fail:
// after `afterBytes` bytes in all it takes nothing more and every write
// throws Error(number, detail) until clearFault().
class MemoryPrinterTarget : public PrinterTarget {
 public:
  void write(std::span<const std::uint8_t> bytes) override;
  void endJob() override;
  void abortJob() noexcept override;
  // What it kept of the job, a write cut short by its fault included.
  std::optional<std::uint64_t> jobBytesTaken() const noexcept override { return jobTaken_; }

  void failAfter(std::size_t afterBytes, int number, std::string detail = {});
  void clearFault() { fault_.reset(); }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::string text() const { return {bytes_.begin(), bytes_.end()}; }
  // Calls of write(), one per block the stream hands over.
  int writes() const { return writes_; }
  int jobsEnded() const { return jobsEnded_; }
  int jobsAborted() const { return jobsAborted_; }
  bool jobOpen() const { return jobOpen_; }

 private:
  struct Fault {
    std::size_t afterBytes;
    int number;
    std::string detail;
  };
  std::vector<std::uint8_t> bytes_;
  std::optional<Fault> fault_;
  int writes_ = 0;
  int jobsEnded_ = 0;
  int jobsAborted_ = 0;
  bool jobOpen_ = false;
  std::uint64_t jobTaken_ = 0;
};

}  // namespace varnello
