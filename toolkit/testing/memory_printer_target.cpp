/*
 * Keeps printed bytes in memory; the first write opens a job, and endJob or abortJob closes and
 * counts it.
 */
#include "toolkit/testing/memory_printer_target.h"

#include "toolkit/core/error.h"

namespace varnello {

void MemoryPrinterTarget::write(std::span<const std::uint8_t> bytes) {
  ++writes_;
  // Reset here, not at job end, so the count stays readable afterwards.
  if (!jobOpen_) jobTaken_ = 0;
  jobOpen_ = true;
  if (fault_) {
    // With afterBytes 10 and 8 held from all jobs, a 5-byte write keeps 2, then throws.
    const std::size_t room =
        fault_->afterBytes > bytes_.size() ? fault_->afterBytes - bytes_.size() : 0;
    if (bytes.size() > room) {
      bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(room));
      jobTaken_ += room;
      throw Error(fault_->number, fault_->detail);
    }
  }
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  jobTaken_ += bytes.size();
}

void MemoryPrinterTarget::endJob() {
  if (!jobOpen_) return;
  jobOpen_ = false;
  ++jobsEnded_;
}

void MemoryPrinterTarget::abortJob() noexcept {
  // A write that threw leaves its job open, so an abort still counts it, once.
  if (!jobOpen_) return;
  jobOpen_ = false;
  ++jobsAborted_;
}

void MemoryPrinterTarget::failAfter(std::size_t afterBytes, int number, std::string detail) {
  fault_ = Fault{afterBytes, number, std::move(detail)};
}

}  // namespace varnello
