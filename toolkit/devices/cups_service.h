#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/devices/cups_printers.h"
#include "toolkit/devices/cups_state.h"
#include "toolkit/devices/printer_address.h"
#include "toolkit/devices/printer_target.h"

namespace varnello {

// What the program asks of CUPS. The code behind it links libcups and is the
// module varnello-cups.so, loaded the first time a CUPS or IPP target is
// opened, the CUPS default destination is looked up or the queues are
// listed: a run that does none of these never maps libcups.
class CupsService {
 public:
  virtual ~CupsService() = default;
  // The target for a cups:QUEUE, ipp:// or ipps:// address.
  virtual std::unique_ptr<PrinterTarget> openTarget(const PrinterAddress& address) = 0;
  // The CUPS default destination, none when there is no server or no default.
  virtual std::optional<std::string> defaultQueue() = 0;
  // The server's queues, sorted by name.
  virtual CupsQueueList listQueues() = 0;
  // One line about a queue for the user.
  virtual std::string describeQueue(const CupsPrinterState& queue) = 0;
};

// The module's file, and the function of it that hands out its service.
inline constexpr const char* CupsModuleFile = "varnello-cups.so";
inline constexpr const char* CupsModuleEntry = "varnello_cups_service";

// The service of the module, loaded on first use; none when the module
// cannot be loaded (told once, by tellModuleUnavailable).
CupsService* cupsService();

// The target for a CUPS or IPP address: the service's, or without it one
// that fails every job as a printer that is not there (68).
std::unique_ptr<PrinterTarget> openCupsTarget(const PrinterAddress& address);

}  // namespace varnello
