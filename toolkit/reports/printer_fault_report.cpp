/*
 * Sounds the speaker before opening the OK-only box, so the tone is already asked for when the box
 * goes to the desktop.
 */
#include "toolkit/reports/printer_fault_report.h"

#include "toolkit/devices/printer_fault.h"
#include "toolkit/forms/message_box.h"

namespace varnello {

namespace {

constexpr double PrinterFaultToneHz = 200;
constexpr double PrinterFaultToneTicks = 1;

}  // namespace

void reportPrinterFault(Desktop& desktop, Speaker& speaker, const Error& error) {
  speaker.tone(PrinterFaultToneHz, PrinterFaultToneTicks);
  desktop.messageBox(printerFaultMessage(error), msgbox::OkOnly, "ERROR");
}

}  // namespace varnello
