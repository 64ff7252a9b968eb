/*
 * Keeps one loaded service for the whole run and turns a failed load into a PreviewWriteError.
 */
#include "preview/picture_service.h"

#include "toolkit/devices/service_module.h"

namespace varnello {

PictureService& pictureService() {
  try {
    // A load that throws leaves the static unset, so the next call tries again.
    static PictureService& service = loadService<PictureService>(PictureModuleFile, PictureModuleEntry);
    return service;
  } catch (const ModuleUnavailable& failure) {
    throw PreviewWriteError(std::string("cannot draw PDF or PNG pictures: ") + failure.what(),
                            PictureModuleMissing);
  }
}

}  // namespace varnello
