#include "cli/counting_target.h"

#include <utility>

namespace varnello {

CountingTarget::CountingTarget(PrinterTarget& printer, Watcher watcher)
    : printer_(printer), watcher_(std::move(watcher)) {
  // The stream's hook is set on this target; the printer's waits reach it here.
  printer_.setWaitHook([this] {
    if (watcher_) watcher_(sent_, printer_.waitsForBusyPrinter());
    waiting();
  });
}

CountingTarget::~CountingTarget() { printer_.setWaitHook({}); }

void CountingTarget::write(std::span<const std::uint8_t> bytes) {
  printer_.write(bytes);
  sent_ += bytes.size();
  if (watcher_) watcher_(sent_, printer_.waitsForBusyPrinter());
}

void CountingTarget::endJob() { printer_.endJob(); }

void CountingTarget::abortJob() noexcept { printer_.abortJob(); }

}  // namespace varnello
