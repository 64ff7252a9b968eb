/*
 * The device is opened by the first write of a job and closed when the job ends or is aborted,
 * with open_ telling the two states apart. Writing loops over partial writes, and whenever nothing
 * moves it asks the status byte, then the errno value, then the no-progress clock, before it
 * waits.
 */
#include "toolkit/devices/lp_printer_target.h"

#include <cerrno>

#include "toolkit/core/error.h"

namespace varnello {

namespace {

// Between status checks while the printer takes nothing.
constexpr std::chrono::milliseconds StallCheck{250};

int openErrorNumber(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
      return err::DeviceUnavailable;
    case ENOSPC:
      return err::OutOfPaper;
    case EIO:
      return err::DeviceFault;
    default:
      return err::DeviceIoError;
  }
}

// ENODEV and ENXIO mean an unavailable device at open, but a fault here, where the job had already
// begun.
int writeErrorNumber(int error) {
  switch (error) {
    case ENOSPC:  // paper out, with abort-on-error
      return err::OutOfPaper;
    case EIO:     // offline or fault, with abort-on-error
    case ENODEV:  // unplugged in the middle of the job
    case ENXIO:
    case EPIPE:
      return err::DeviceFault;
    default:
      return err::DeviceIoError;
  }
}

}  // namespace

LpPrinterTarget::LpPrinterTarget(std::string path, std::unique_ptr<LpPort> port)
    : path_(std::move(path)), port_(std::move(port)) {}

LpPrinterTarget::~LpPrinterTarget() { abortJob(); }

void LpPrinterTarget::checkStatus() {
  const std::optional<std::uint8_t> status = port_->status();
  if (!status) return;
  // Paper is tested first: 0x20 alone also lacks the selected and no-error bits, yet must report
  // paper. 0x18 passes, and 0x10 is a fault.
  if (*status & LpPaperOut) fail(err::OutOfPaper);
  if (!(*status & LpSelected) || !(*status & LpNoError)) fail(err::DeviceFault);
}

void LpPrinterTarget::write(std::span<const std::uint8_t> bytes) {
  if (!open_) {
    if (const int error = port_->open(path_)) throw Error(openErrorNumber(error));
    open_ = true;
    // Reset at opening rather than at closing, so jobBytesTaken() still answers after the job is
    // over.
    jobTaken_ = 0;
  }
  checkStatus();
  NoProgressClock stall = noProgressClock([this] { return port_->now(); });
  while (!bytes.empty()) {
    const long n = port_->write(bytes);
    if (n > 0) {
      jobTaken_ += static_cast<std::uint64_t>(n);
      bytes = bytes.subspan(static_cast<std::size_t>(n));
      stall.progressed();
      continue;
    }
    if (n == -EINTR) continue;
    // The status comes before the errno value: a write failing with EIO while the paper bit is set
    // reports paper out, not a fault.
    checkStatus();
    if (n < 0 && n != -EAGAIN && n != -EWOULDBLOCK) fail(writeErrorNumber(static_cast<int>(-n)));
    if (stall.expired()) fail(err::DeviceTimeout);
    // At most 250 ms, or less when the limit is nearer: with 100 ms left it waits 100.
    port_->wait(stall.nextWait(StallCheck));
    waiting(stall);
  }
}

void LpPrinterTarget::endJob() {
  if (!open_) return;
  port_->close();
  open_ = false;
}

void LpPrinterTarget::abortJob() noexcept {
  if (!open_) return;
  port_->close();
  open_ = false;
}

}  // namespace varnello
