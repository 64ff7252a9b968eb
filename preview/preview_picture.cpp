/*
 * Draws through renderPreview and turns its exceptions into two device errors, one for unavailable
 * and one for failed I/O.
 */
#include "preview/preview_picture.h"

#include <cerrno>
#include <system_error>

#include "preview/output_file.h"
#include "preview/picture_service.h"
#include "toolkit/core/error.h"

namespace varnello {

void PreviewPicture::draw(int fd, const std::string& path) {
  try {
    renderPreview(fd, path, options_);
  } catch (const PreviewWriteError& failure) {
    // Its directory missing, or the module that draws it.
    const bool missing = failure.error() == ENOENT || failure.error() == ENOTDIR ||
                         failure.error() == PictureModuleMissing;
    throw Error(missing ? err::DeviceUnavailable : err::DeviceIoError);
  } catch (const std::system_error&) {
    // The printer stream could not be read, which renderPreview reports apart from a picture it
    // cannot write.
    throw Error(err::DeviceIoError);
  }
}

}  // namespace varnello
