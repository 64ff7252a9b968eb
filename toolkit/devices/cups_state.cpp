#include "toolkit/devices/cups_state.h"

#include <algorithm>
#include <string_view>

#include "toolkit/core/error.h"

namespace varnello {

namespace {

// A reason without its severity: "media-empty-error" is "media-empty". A
// warning is no fault.
bool isReason(std::string_view reason, std::string_view keyword) {
  if (!reason.starts_with(keyword)) return false;
  const std::string_view severity = reason.substr(keyword.size());
  return severity.empty() || severity == "-error" || severity == "-report";
}

// The fault a reason is, as the user hears it, 0 for none.
CupsFault reasonFault(std::string_view reason) {
  if (isReason(reason, "media-empty") || isReason(reason, "media-needed"))
    return {err::OutOfPaper, "the printer reports " + std::string(reason)};
  if (isReason(reason, "offline") || isReason(reason, "other"))
    return {err::DeviceFault, "the printer reports " + std::string(reason)};
  return {};
}

// The first reason of the queue that is a fault, leaving out `ignored`.
CupsFault stateFault(const CupsPrinterState& printer, const std::vector<std::string>& ignored) {
  for (const std::string& reason : printer.reasons) {
    if (std::find(ignored.begin(), ignored.end(), reason) != ignored.end()) continue;
    if (CupsFault fault = reasonFault(reason); fault.number != 0) return fault;
  }
  return {};
}

std::string stoppedWhy(const CupsPrinterState& printer, const std::string& queue) {
  std::string why = "queue '" + queue + "' is stopped";
  if (!printer.message.empty()) why += " (" + printer.message + ")";
  return why;
}

}  // namespace

CupsFault cupsQueueFault(const CupsPrinterState& printer, const std::string& queue) {
  if (printer.state == CupsPrinterState::Stopped)
    return {err::DeviceUnavailable, stoppedWhy(printer, queue)};
  if (!printer.accepting)
    return {err::DeviceUnavailable, "queue '" + queue + "' is not accepting jobs"};
  return {};
}

CupsFault cupsJobFault(const CupsJobState& job, const CupsPrinterState& printer,
                       const std::string& queue, const std::vector<std::string>& stale) {
  if (job.state == CupsJobState::Completed) return {};
  const bool cannotMove = job.state == CupsJobState::Held ||
                          job.state == CupsJobState::ProcessingStopped ||
                          job.state == CupsJobState::Aborted;
  // Why the printer cannot go on comes first: a job held or stopped for a
  // printer out of labels is a printer out of labels.
  if (CupsFault fault = stateFault(printer, cannotMove ? std::vector<std::string>{} : stale);
      fault.number != 0)
    return fault;
  switch (job.state) {
    case CupsJobState::Canceled:
      return {err::DeviceFault, "the job was cancelled on the server"};
    case CupsJobState::Aborted:
      return {err::DeviceFault, "the server aborted the job"};
    case CupsJobState::Held:
      return {err::DeviceFault, "the server holds the job"};
    default:
      break;
  }
  // Once the job is queued, a queue that takes no more jobs still prints it.
  if (printer.state == CupsPrinterState::Stopped || job.state == CupsJobState::ProcessingStopped)
    return {err::DeviceUnavailable, stoppedWhy(printer, queue)};
  return {};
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
