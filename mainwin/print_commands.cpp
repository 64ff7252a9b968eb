/*
 * Turns a print command of the main window into one PrintJob and runs it. Each command chooses a
 * label type and a line count; capture fills the shared LabelBuffer and builds the job, and print
 * hands it to the StockPrinter and turns a fault or a stop into something the user sees. Progress
 * and the stop question reach the desktop through two callbacks made in the constructor. They hold
 * the desktop by reference, so it must outlive this object, as must the window, the buffer and the
 * settings.
 */
#include "mainwin/print_commands.h"

#include <optional>
#include <string>
#include <utility>

#include "mainwin/warning_tone.h"
#include "printing/punctuation_filter.h"
#include "storage/label_file_name.h"
#include "toolkit/core/cp850.h"
#include "toolkit/core/error.h"
#include "toolkit/forms/message_box.h"
#include "toolkit/reports/printer_fault_report.h"

namespace varnello {

ProgressLine progressLineOf(Desktop& desktop) {
  return [&desktop](const std::optional<std::string>& text) { desktop.setProgress(text); };
}

StopRequest stopRequestOf(Desktop& desktop) {
  return [&desktop] {
    // Without a request to stop, the answer comes back at once and no box interrupts the print.
    if (!desktop.progressStopAsked()) return false;
    const int answer = desktop.messageBox(StopQuestion, msgbox::YesNo, "WARNING");
    // The line is shown again at once, not at the next copy.
    desktop.refresh();
    return answer == msgbox::Yes;
  };
}

PrintCommands::PrintCommands(MainWindow& main, LabelBuffer& buffer, const SkipSettings& skips,
                             PrinterStream& printer, Speaker& speaker, PrintClock clock,
                             const Stock& stock)
    : main_(main),
      buffer_(buffer),
      skips_(skips),
      speaker_(speaker),
      printer_(printer, stock, progressLineOf(main.form.desktop()), std::move(clock),
               stopRequestOf(main.form.desktop())) {}

void PrintCommands::PrintStandardLabels(const std::int16_t& copies) {
  print(capture(LabelType::Standard, 5, copies));
}

void PrintCommands::PrintTwoPartLabels(const std::int16_t& copies) {
  // Only emptiness is tested here: the job takes its numbers from skips_, not from these boxes.
  // Returning before capture leaves the buffer as it was.
  if (main_.TxtSkipBefore.text().empty() || main_.TxtSkipAfter.text().empty()) {
    speaker_.tone(WarningToneHz, WarningToneTicks);
    main_.form.desktop().messageBox(
        "You must specify the line to skip before and after, for the 2 part label!", msgbox::OkOnly,
        "ERROR");
    return;
  }
  print(capture(LabelType::TwoPart, 10, copies));
}

PrintJob PrintCommands::capture(LabelType type, int last, std::int16_t copies) {
  buffer_.clearToZero();
  for (int n = 1; n <= last; ++n) storeLine(buffer_, n, main_.labelLine(n).text());
  const bool noPunctuation = main_.NoPunctuationFlag;
  // Has to follow the loop, since storing a line afterwards would bring its punctuation back.
  if (noPunctuation) BlankPunctuation(buffer_, 1, last);
  // The printer blanks the job's label again, which changes nothing.
  return PrintJob{.label = buffer_,
                  .type = type,
                  .upperCase = main_.UpperCaseFlag,
                  .noPunctuation = noPunctuation,
                  .SkipBefore = skips_.SkipBefore,
                  .SkipAfter = skips_.SkipAfter,
                  .copies = copies,
                  .name = jobName()};
}

// The label file's name, as Save would make it of the label name box, in
// UTF-8 as a print server takes names; none for a label not named yet.
std::string PrintCommands::jobName() const {
  const LabelFileName name = DeriveLabelFileName(main_.TxtLblName.text());
  return name.outcome == LabelFileName::Outcome::File ? cp850ToUtf8(name.fileName)
                                                      : std::string();
}

// Exceptions of other types pass through to the caller.
void PrintCommands::print(const PrintJob& job) {
  try {
    printer_.print(job);
  } catch (const Error& e) {
    reportPrinterFault(main_.form.desktop(), speaker_, e);
  } catch (const PrintStopped& stop) {
    main_.form.desktop().messageBox(PrintStopped::message(stop.copy, stop.copies), msgbox::OkOnly,
                                    "PRINTING");
  }
}

}  // namespace varnello
