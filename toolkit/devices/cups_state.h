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

// A fault of a queue or of our job on it: the printer's error number (0 for
// none) and what the server said, for the user.
struct CupsFault {
  int number = 0;
  std::string why;
};

// The fault of queue `queue` about to take a job: stopped or not accepting
// 68. What its reasons say is no fault: they may be left over from a job
// before ours, and the queue may well print ours.
CupsFault cupsQueueFault(const CupsPrinterState& printer, const std::string& queue);
// The fault of our job on that queue, none while it may still print. A
// reason of the queue's counts only while our job waits with it: out of
// media 27, offline or in error 25, read before the job's state, so that a
// job held because its printer ran out of labels says so. `stale` are the
// reasons the queue had before our job came, which count only once the job
// can no longer move (held, stopped, aborted). Cancelled, aborted or held
// by the server otherwise 25; a stopped queue 68, as before the job.
CupsFault cupsJobFault(const CupsJobState& job, const CupsPrinterState& printer,
                       const std::string& queue, const std::vector<std::string>& stale = {});
// Whether the job cannot move on its own: waiting on an idle queue, or the
// queue still trying to reach its printer. A job that stays so for the
// no-progress time is given up (24); one being printed is never, as the
// server does not say how far it has got.
bool cupsJobStuck(const CupsJobState& job, const CupsPrinterState& printer);

// One line about a queue for the user: "idle, accepting jobs", "stopped, not
// accepting jobs (media-empty)".
std::string describeCupsQueue(const CupsPrinterState& printer);

}  // namespace varnello
