#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/devices/cups_state.h"
#include "toolkit/devices/descriptor_output.h"
#include "toolkit/devices/printer_address.h"
#include "toolkit/devices/printer_target.h"

namespace varnello {

// A CUPS queue (cups:QUEUE, on the local server or the one CUPS_SERVER
// names) or an IPP printer (ipp://, ipps://), through libcups. Each job is
// one raw job (application/vnd.cups-raw) streamed to the server as it is
// composed, and is done only when the server says it is completed; until
// then the target watches the job and the queue. An IPP printer busy with
// another job is asked again until it takes ours (waitsForBusyPrinter()
// says so meanwhile). Faults: server unreachable,
// queue unknown, stopped or not accepting 68; out of media 27; printer
// offline or in error, job aborted, cancelled or held by the server 25; the
// server taking no bytes, or a job that cannot move, for the no-progress
// time 24; any other refusal 57. A job given up is cancelled on the server.
// An encrypted connection (ipps://) to a server whose certificate is not to
// be trusted is refused before anything is sent, as a server not there
// (68), the error's cause saying why.
class CupsPrinterTarget : public PrinterTarget {
 public:
  static constexpr const char* DefaultJobName = "Varnello labels";
  static constexpr std::chrono::milliseconds PollEvery{250};

  explicit CupsPrinterTarget(const PrinterAddress& address,
                             std::chrono::milliseconds noProgress = DefaultNoProgressTimeout);
  ~CupsPrinterTarget() override;
  CupsPrinterTarget(const CupsPrinterTarget&) = delete;
  CupsPrinterTarget& operator=(const CupsPrinterTarget&) = delete;

  void nameJob(const std::string& name) override;
  // The server converts a document for its printer: the next job goes as one.
  bool takeDocumentAs(const std::string& format) override;
  void write(std::span<const std::uint8_t> bytes) override;
  // Ends the document and waits until the job is completed.
  void endJob() override;
  // Cancels the job on the server, if there is one.
  void abortJob() noexcept override;
  // Nothing until the server completed the job, then all of it.
  std::optional<std::uint64_t> jobBytesTaken() const noexcept override { return jobTaken_; }

  // The server's number for the job in progress, 0 when there is none.
  int jobId() const { return jobId_; }

  class Session;

 private:
  void startJob();
  void waitForCompletion();
  void closeJob() noexcept;

  PrinterAddress address_;
  std::string jobName_ = DefaultJobName;
  std::string format_ = "application/vnd.cups-raw";  // the next job's document-format
  std::unique_ptr<Session> session_;
  int jobId_ = 0;
  std::uint64_t jobSent_ = 0;
  std::vector<std::string> staleReasons_;
  std::uint64_t jobTaken_ = 0;
};

}  // namespace varnello
