#pragma once

#include "toolkit/core/error.h"

namespace varnello {

// What the user is told when a printer command fails: one of three messages
// by the printer's error number.
inline const char* printerFaultMessage(int number) {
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

}  // namespace varnello
