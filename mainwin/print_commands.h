#pragma once

#include <chrono>
#include <cstdint>

#include "mainwin/main_window.h"
#include "printing/label_printer.h"
#include "printing/print_job.h"
#include "printing/stock_printer.h"
#include "stock/stock.h"
#include "storage/label_buffer.h"
#include "storage/skip_settings.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/speaker.h"

namespace varnello {

// The progress line of a print, shown over the window on the desktop.
ProgressLine progressLineOf(Desktop& desktop);
// Esc or a click on the progress line asks "Stop printing?"; Yes stops.
StopRequest stopRequestOf(Desktop& desktop);
inline constexpr const char* StopQuestion = "Stop printing?";

// The main window's side of a print: the label is captured from the text
// boxes into the LabelBuffer, a two-part print needs both skip boxes filled,
// and a printer fault ends the print with a tone and a message. The progress
// line is the window's, and so is the question whether to stop; a stopped
// print ends with a message, without the tone. Nothing is returned to the
// caller. The labels go onto the stock the program was started with.
class PrintCommands {
 public:
  PrintCommands(MainWindow& main, LabelBuffer& buffer, const SkipSettings& skips,
                PrinterStream& printer, Speaker& speaker,
                PrintClock clock = std::chrono::steady_clock::now, const Stock& stock = Stock{});

  void PrintStandardLabels(const std::int16_t& copies);
  void PrintTwoPartLabels(const std::int16_t& copies);

 private:
  // Clears the buffer to zero bytes, fills lines 1..last from the text boxes
  // and blanks punctuation when that option is on: the buffer holds the label
  // as printed (in its own case), and the job is made from it.
  PrintJob capture(LabelType type, int last, std::int16_t copies);
  void print(const PrintJob& job);
  std::string jobName() const;

  MainWindow& main_;
  LabelBuffer& buffer_;
  const SkipSettings& skips_;
  Speaker& speaker_;
  StockPrinter printer_;
};

}  // namespace varnello
