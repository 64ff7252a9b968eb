#pragma once

#include "toolkit/devices/speaker.h"
#include "toolkit/forms/desktop.h"

namespace varnello {

// A printer command that failed, as every window tells it: a low tone, then a
// box titled "ERROR" with the message of the printer's error number. The
// command has dropped its job before (nothing more goes out).
void reportPrinterFault(Desktop& desktop, Speaker& speaker, int number);

}  // namespace varnello
