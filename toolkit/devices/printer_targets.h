#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/devices/printer_address.h"
#include "toolkit/devices/printer_target.h"
#include "toolkit/devices/stream_picture.h"

namespace varnello {

// The target for a parsed `--printer` value. A path that is a character
// device, or any path under /dev/, is a device and is never created; any
// other path is a file, appended to. A preview draws with `picture`; without
// one it throws std::invalid_argument.
std::unique_ptr<PrinterTarget> openPrinterTarget(const PrinterAddress& address,
                                                 StreamPicture* picture = nullptr);
// The same from the text; throws std::invalid_argument when it is no target.
std::unique_ptr<PrinterTarget> openPrinterTarget(const std::string& target,
                                                 StreamPicture* picture = nullptr);
// Without the option: /dev/usb/lp0, else /dev/lp0, else the CUPS default
// destination (cups:QUEUE), else none.
std::optional<std::string> defaultPrinterTarget();
// The default target opened, or no port (nullptr).
std::unique_ptr<PrinterTarget> openDefaultPrinterTarget();

}  // namespace varnello
