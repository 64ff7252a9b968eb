#pragma once

#include <string>

#include "toolkit/core/error.h"

namespace varnello {

// What the user is told when a printer command fails: one of three messages
// by the printer's error number, or, for a target that is no printer (a file,
// a command), the system's own words when the failure has no printer meaning.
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

inline std::string printerFaultMessage(const Error& error) {
  if (!error.detail().empty()) return error.detail();
  return printerFaultMessage(error.number());
}

}  // namespace varnello
