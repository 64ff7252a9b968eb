#include "preview/preview_picture.h"

#include <cerrno>
#include <system_error>

#include "preview/output_file.h"
#include "toolkit/core/error.h"

namespace varnello {

void PreviewPicture::draw(int fd, const std::string& path) {
  try {
    renderPreview(fd, path, options_);
  } catch (const PreviewWriteError& failure) {
    // Its directory missing.
    const bool missing = failure.error() == ENOENT || failure.error() == ENOTDIR;
    throw Error(missing ? err::DeviceUnavailable : err::DeviceIoError);
  } catch (const std::system_error&) {
    throw Error(err::DeviceIoError);
  }
}

}  // namespace varnello
