#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "mainwin/main_window.h"
#include "printing/print_progress.h"
#include "storage/label_buffer.h"
#include "storage/skip_settings.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/speaker.h"

namespace varnello {

// Prints the label of the main window: standard labels (lines 1-5 and an
// empty line per copy) and two-part labels (From part, SkipBefore + 1 blank
// lines, To part, SkipAfter + 1 blank lines). A printer fault ends the print
// with a tone and a message; nothing is returned to the caller.
class LabelPrinter {
 public:
  LabelPrinter(MainWindow& main, LabelBuffer& buffer, const SkipSettings& skips,
               PrinterStream& printer, Speaker& speaker,
               PrintClock clock = std::chrono::steady_clock::now);

  void PrintStandardLabels(const std::int16_t& copies);
  void PrintTwoPartLabels(const std::int16_t& copies);

  // ESC "l" 10: left margin at column 10. The 10 is the parameter, not a line feed.
  static constexpr std::string_view SetUpSequence{
      "\x1b"
      "l"
      "\n",
      3};

 private:
  // Clears the buffer to zero bytes, fills lines 1..last from the text boxes
  // and blanks punctuation when that option is on.
  void capture(int last);
  // Lines first..last as they go out, each followed by CR LF, upper-cased when
  // that option is on; the buffer keeps its own case.
  std::string printedLines(int first, int last) const;
  void sendStandard(int copies);
  void sendTwoPart(int copies);
  // The first label line of a print is an item of its own: whether it fits
  // depends on the column the set-up sequence (and the font menu before it)
  // left. Every later line starts at column 0, where an item of many lines
  // gives the same bytes as its lines one by one.
  void sendFirstCopyPart(std::string_view part);
  void sendBlankRun(std::int16_t skip, int copy, PrintProgress& progress);
  void reportFault(int number);

  MainWindow& main_;
  LabelBuffer& buffer_;
  const SkipSettings& skips_;
  PrinterStream& printer_;
  Speaker& speaker_;
  PrintClock clock_;
  std::string blankLines_;
};

}  // namespace varnello
