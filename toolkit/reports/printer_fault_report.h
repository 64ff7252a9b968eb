#pragma once

#include "toolkit/core/error.h"
#include "toolkit/devices/speaker.h"
#include "toolkit/forms/desktop.h"

namespace varnello {

// A printer command that failed, as every window tells it: a low tone, then a
// box titled "ERROR" with the message of the printer's error number, or the
// system's words the error carries. The command has dropped its job before
// (nothing more goes out).
void reportPrinterFault(Desktop& desktop, Speaker& speaker, const Error& error);

}  // namespace varnello
