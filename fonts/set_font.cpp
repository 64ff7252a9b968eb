#include "fonts/font_window.h"

#include "toolkit/forms/error.h"
#include "toolkit/forms/message_box.h"

namespace varnello {

namespace {

constexpr std::string_view Bell = "\x07";
constexpr double FaultToneHz = 200;
constexpr double FaultToneTicks = 1;

const char* faultMessage(int number) {
  switch (number) {
    case err::OutOfPaper:
      return "Your printer is out of labels!";
    case err::DeviceFault:
    case err::DeviceUnavailable:
      return "Printer is off!";
    default:
      return "Undefined Error, contact author!";
  }
}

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
    speaker_.tone(FaultToneHz, FaultToneTicks);
    form.desktop().messageBox(faultMessage(error.number()), msgbox::OkOnly, "ERROR");
  }
}

}  // namespace varnello
