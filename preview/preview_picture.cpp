#include "preview/preview_picture.h"

#include <cerrno>
#include <system_error>

#include "preview/output_file.h"
#include "toolkit/core/error.h"

namespace varnello {

namespace {

std::string capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace

void PreviewPicture::draw(int fd, const std::string& path) {
  try {
    renderPreview(fd, path, options_);
  } catch (const PreviewWriteError& failure) {
    // Its directory missing is a printer that is not there, as for a file
    // target; anything else (a full disk) is told in the system's words.
    if (failure.error() == ENOENT || failure.error() == ENOTDIR)
      throw Error(err::DeviceUnavailable);
    throw Error(err::DeviceIoError, capitalized(failure.what()));
  } catch (const std::system_error& failure) {
    throw Error(err::DeviceIoError,
                "Cannot read the printed labels back: " + failure.code().message());
  }
}

}  // namespace varnello
