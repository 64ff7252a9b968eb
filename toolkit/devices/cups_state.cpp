/*
 * Turns the reported states of a queue and a job into an error number, a verdict on whether the
 * job is stuck, and a line of text. The functions keep no state of their own. The checks before
 * and during a job share stateFault, so paper and device reasons outrank a stopped queue in both.
 */
#include "toolkit/devices/cups_state.h"

#include <algorithm>
#include <string_view>

#include "toolkit/core/error.h"

namespace varnello {

namespace {

// A reason without its severity: "media-empty-error" is "media-empty". A
// warning is no fault.
bool hasReason(const CupsPrinterState& printer, std::string_view keyword) {
  // What follows the keyword must be a known severity or nothing: "media-empty-warning" leaves
  // "-warning" and does not match.
  return std::any_of(printer.reasons.begin(), printer.reasons.end(), [&](const std::string& r) {
    if (!r.starts_with(keyword)) return false;
    const std::string_view severity = std::string_view(r).substr(keyword.size());
    return severity.empty() || severity == "-error" || severity == "-report";
  });
}

int stateFault(const CupsPrinterState& printer) {
  if (hasReason(printer, "media-empty") || hasReason(printer, "media-needed"))
    return err::OutOfPaper;
  if (hasReason(printer, "offline") || hasReason(printer, "other")) return err::DeviceFault;
  return 0;
}

}  // namespace

// Reasons come first: a queue stopped with "media-empty-error" gives 27, not 68.
int cupsQueueFault(const CupsPrinterState& printer) {
  if (const int fault = stateFault(printer)) return fault;
  if (printer.state == CupsPrinterState::Stopped || !printer.accepting)
    return err::DeviceUnavailable;
  return 0;
}

// The job's own final state outranks the printer's, so a completed job gives 0 even if the paper
// has just run out. As 0 also means still under way, the caller must look at job.state to know the
// job is done.
int cupsJobFault(const CupsJobState& job, const CupsPrinterState& printer) {
  switch (job.state) {
    case CupsJobState::Completed:
      return 0;
    case CupsJobState::Canceled:
    case CupsJobState::Aborted:
    case CupsJobState::Held:
      return err::DeviceFault;
    default:
      break;
  }
  if (const int fault = stateFault(printer)) return fault;
  // Once the job is queued, a queue that takes no more jobs still prints it.
  if (printer.state == CupsPrinterState::Stopped || job.state == CupsJobState::ProcessingStopped)
    return err::DeviceUnavailable;
  return 0;
}

bool cupsJobStuck(const CupsJobState& job, const CupsPrinterState& printer) {
  // A pending job on a processing queue may just be waiting its turn, so only an idle queue counts
  // here.
  if (job.state == CupsJobState::Pending && printer.state == CupsPrinterState::Idle) return true;
  if (job.state != CupsJobState::Pending && job.state != CupsJobState::Processing) return false;
  // A bare prefix test, unlike hasReason: "connecting-to-device-warning" counts as well.
  return std::any_of(printer.reasons.begin(), printer.reasons.end(), [](const std::string& r) {
    return r.starts_with("connecting-to-device") || r.starts_with("timed-out");
  });
}

std::string describeCupsQueue(const CupsPrinterState& printer) {
  std::string text;
  switch (printer.state) {
    case CupsPrinterState::Idle:
      text = "idle";
      break;
    case CupsPrinterState::Processing:
      text = "printing";
      break;
    case CupsPrinterState::Stopped:
      text = "stopped";
      break;
    default:
      text = "state unknown";
      break;
  }
  text += printer.accepting ? ", accepting jobs" : ", not accepting jobs";
  if (!printer.reasons.empty()) {
    text += " (";
    for (std::size_t i = 0; i < printer.reasons.size(); ++i) {
      if (i > 0) text += ", ";
      text += printer.reasons[i];
    }
    text += ")";
  }
  return text;
}

}  // namespace varnello
