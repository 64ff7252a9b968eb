// The module varnello-cups.so: the CUPS service, through libcups.

#include "toolkit/devices/cups_printer_target.h"
#include "toolkit/devices/cups_printers.h"
#include "toolkit/devices/cups_service.h"
#include "toolkit/devices/cups_state.h"

namespace varnello {

namespace {

// Holds no state: each call is passed on to the libcups functions, and a target from openTarget
// belongs to the caller.
class LibcupsService final : public CupsService {
 public:
  std::unique_ptr<PrinterTarget> openTarget(const PrinterAddress& address) override {
    return std::make_unique<CupsPrinterTarget>(address);
  }
  std::optional<std::string> defaultQueue() override { return defaultCupsQueue(); }
  CupsQueueList listQueues() override { return listCupsQueues(); }
  std::string describeQueue(const CupsPrinterState& queue) override {
    return describeCupsQueue(queue);
  }
};

}  // namespace

}  // namespace varnello

// C linkage keeps the symbol's name unmangled, so it can be looked up by name. Repeated calls
// return the same static object, which the caller must not delete.
extern "C" varnello::CupsService* varnello_cups_service() {
  static varnello::LibcupsService service;
  return &service;
}
