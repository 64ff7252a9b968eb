#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "toolkit/core/error.h"
#include "toolkit/devices/no_progress_clock.h"

namespace varnello {

// Where printer bytes end up: a device, a file, a network printer, a command.
// One job is the bytes of one print command. Failures throw Error with the
// printer's numbers: 27 out of paper, 25 device fault or offline, 24 no
// progress, 68 no such device, port or host, 57 anything else.
class PrinterTarget {
 public:
  virtual ~PrinterTarget() = default;
  // Sends bytes of the current job, starting the job when none is open.
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  // Ends the job: everything written has reached the printer.
  virtual void endJob() = 0;
  // Drops the job without sending anything more: after a fault, when the
  // user stops the print, when the program ends. Whatever the target started
  // for the job (a connection, a command, a job at a print server) is ended;
  // what was sent stays sent. Never throws.
  virtual void abortJob() noexcept = 0;
  // Of the bytes of the last job (the one under way, or the one just ended
  // or dropped), how many the printer itself is known to have taken, where
  // the target can tell that better than by what it was handed: a network
  // printer acknowledges what it received, and what was still queued for it
  // when the job was dropped never arrives; what a command or a FIFO's
  // reader left unread in the pipe it never gets; a print server's job is
  // taken only once the server completed it; a write cut short took part of
  // its bytes. std::nullopt: every byte the target was handed counts as
  // taken.
  virtual std::optional<std::uint64_t> jobBytesTaken() const noexcept { return std::nullopt; }
  // The name the next job goes by, for targets that keep jobs by name (a
  // CUPS queue); it lasts for that one job.
  virtual void nameJob(const std::string& /*name*/) {}
  // Whether the target takes a whole document of `format` (a MIME type,
  // such as application/pdf) for its printer, converting it as the printer
  // needs (a CUPS queue); if so, the next job goes as one. A target that
  // sends its bytes as they are takes none.
  virtual bool takeDocumentAs(const std::string& /*format*/) { return false; }
  // How many bytes the printer stream gathers for each write: a printer gets
  // small blocks, so that a fault loses little of what is counted as sent and
  // a stop is heard soon; a regular file takes large ones, at less cost per
  // byte.
  virtual std::size_t blockSize() const { return DefaultBlockSize; }
  static constexpr std::size_t DefaultBlockSize = 64 * 1024;
  // How many bytes the next job is expected to send, where that is known
  // beforehand: a target may make room for them (a file, the disk space), so
  // that they go in at less cost. Nothing more than a hint.
  virtual void expectJobBytes(std::uint64_t /*bytes*/) {}

  // Called about every WaitTick while the target waits for the printer to
  // take bytes or to finish a job, so that a long wait can show progress or
  // be given up: what the hook throws ends the wait and leaves the target.
  // The hook may take long (it may ask the user something): that time does
  // not count as the printer's.
  void setWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }
  static constexpr std::chrono::milliseconds WaitTick{100};

  // How long the printer may take nothing before the job fails with 24.
  void setNoProgressTimeout(std::chrono::milliseconds limit) { noProgressTimeout_ = limit; }
  std::chrono::milliseconds noProgressTimeout() const { return noProgressTimeout_; }
  static constexpr std::chrono::seconds DefaultNoProgressTimeout{30};

  // Whether the printer, having taken bytes of the last job, may yet not
  // have printed them: a command that failed after reading them.
  bool takenUnconfirmed() const noexcept { return takenUnconfirmed_; }

  // Whether the target is waiting for a printer busy with another job to
  // take the job at all (an IPP printer turns new jobs away while it prints
  // one): nothing of the job has reached it yet. The wait hook is called
  // meanwhile, so that the progress can say why the print does not move.
  virtual bool waitsForBusyPrinter() const noexcept { return waitsForBusyPrinter_; }

 protected:
  void setTakenUnconfirmed(bool unconfirmed) noexcept { takenUnconfirmed_ = unconfirmed; }
  void setWaitsForBusyPrinter(bool waits) noexcept { waitsForBusyPrinter_ = waits; }

  void waiting() const {
    if (waitHook_) waitHook_();
  }
  // The hook, with its time kept off the clock.
  void waiting(NoProgressClock& clock) const { clock.pause(waitHook_); }
  NoProgressClock noProgressClock(
      NoProgressClock::ReadClock now = NoProgressClock::Clock::now) const {
    return NoProgressClock(noProgressTimeout_, std::move(now));
  }
  const std::function<void()>& waitHook() const { return waitHook_; }
  // Drops the job, then reports the failure, with why when it is known.
  [[noreturn]] void fail(int number, std::string cause = {}) {
    abortJob();
    throw Error::withCause(number, std::move(cause));
  }

 private:
  std::function<void()> waitHook_;
  std::chrono::milliseconds noProgressTimeout_ = DefaultNoProgressTimeout;
  bool takenUnconfirmed_ = false;
  bool waitsForBusyPrinter_ = false;
};

}  // namespace varnello
