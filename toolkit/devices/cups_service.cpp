/*
 * Gives the program its CUPS service from a module loaded on demand, and a target that refuses
 * every job when that module cannot be loaded.
 */
#include "toolkit/devices/cups_service.h"

#include "toolkit/core/error.h"
#include "toolkit/devices/service_module.h"

namespace varnello {

namespace {

// A CUPS queue the program cannot reach without its module.
class UnreachableCupsTarget : public PrinterTarget {
 public:
  void write(std::span<const std::uint8_t>) override { throw Error(err::DeviceUnavailable); }
  void endJob() override { throw Error(err::DeviceUnavailable); }
  void abortJob() noexcept override {}
};

}  // namespace

CupsService* cupsService() {
  // The static keeps a null result too, so a module that failed to load is not tried again in this
  // run.
  static CupsService* const service = []() -> CupsService* {
    try {
      return &loadService<CupsService>(CupsModuleFile, CupsModuleEntry);
    } catch (const ModuleUnavailable& failure) {
      tellModuleUnavailable(failure);
      return nullptr;
    }
  }();
  return service;
}

std::unique_ptr<PrinterTarget> openCupsTarget(const PrinterAddress& address) {
  // Without the service, opening still succeeds; the error comes from the first write() or
  // endJob().
  if (CupsService* service = cupsService()) return service->openTarget(address);
  return std::make_unique<UnreachableCupsTarget>();
}

}  // namespace varnello
