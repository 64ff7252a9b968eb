#pragma once

#include "printing/print_progress.h"
#include "toolkit/devices/printer_stream.h"

namespace varnello {

// The progress line follows the print also while the printer keeps the stream
// waiting, which on a slow printer is most of the time, and says so while the
// printer is busy with another job.
class ProgressWhileWaiting {
 public:
  ProgressWhileWaiting(PrinterStream& printer, PrintProgress& progress) : printer_(printer) {
    printer_.setProgressHook([&progress, &printer] {
      progress.printerBusy(printer.printerBusy());
      progress.tick();
    });
  }
  ~ProgressWhileWaiting() { printer_.setProgressHook({}); }
  ProgressWhileWaiting(const ProgressWhileWaiting&) = delete;
  ProgressWhileWaiting& operator=(const ProgressWhileWaiting&) = delete;

 private:
  PrinterStream& printer_;
};

}  // namespace varnello
