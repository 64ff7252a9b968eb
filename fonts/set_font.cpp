#include "fonts/font_window.h"
#include "toolkit/core/error.h"
#include "toolkit/reports/printer_fault_report.h"

namespace varnello {

namespace {

constexpr std::string_view Bell = "\x07";

}  // namespace

void FontWindow::SetFont() {
  try {
    printer_.print(Bell);
    for (const FontSequence& sequence : fontSequences()) {
      if (form.get<OptionButton>(sequence.option).value()) {
        printer_.print(sequence.bytes);
        break;
      }
    }
    // The bytes reach the printer at the end of the command, not at the next print.
    printer_.endJob();
  } catch (const Error& error) {
    printer_.abortJob();
    reportPrinterFault(form.desktop(), speaker_, error);
  }
}

}  // namespace varnello
