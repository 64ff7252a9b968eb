#pragma once

#include <string>
#include <vector>

namespace varnello {

// What a CUPS or IPP server says about a queue and about one job on it.
struct CupsPrinterState {
  enum State { Unknown = 0, Idle = 3, Processing = 4, Stopped = 5 };
  int state = Unknown;
  bool accepting = true;
  std::vector<std::string> reasons;  // printer-state-reasons, "none" left out
  std::string message;               // printer-state-message
  friend bool operator==(const CupsPrinterState&, const CupsPrinterState&) = default;
};

struct CupsJobState {
  enum State {
    Unknown = 0,
    Pending = 3,
    Held = 4,
    Processing = 5,
    ProcessingStopped = 6,
    Canceled = 7,
    Aborted = 8,
    Completed = 9
  };
  int state = Unknown;
  friend bool operator==(const CupsJobState&, const CupsJobState&) = default;
};

// The printer's error number for a queue about to take a job, 0 when it can:
// stopped or not accepting 68, out of media 27, offline or in error 25.
int cupsQueueFault(const CupsPrinterState& printer);
// The error number for our job on that queue, 0 while it may still print:
// cancelled or aborted by the server, or held, 25; else as the queue says.
int cupsJobFault(const CupsJobState& job, const CupsPrinterState& printer);
// Whether the job cannot move on its own: waiting on an idle queue, or the
// queue still trying to reach its printer. A job that stays so for the
// no-progress time is given up (24); one being printed is never, as the
// server does not say how far it has got.
bool cupsJobStuck(const CupsJobState& job, const CupsPrinterState& printer);

// One line about a queue for the user: "idle, accepting jobs", "stopped, not
// accepting jobs (media-empty)".
std::string describeCupsQueue(const CupsPrinterState& printer);

}  // namespace varnello
