/*
 * Has renderSheets draw a stream's labels as PDF sheets for the printer and turns a failure to
 * write them into a device error.
 */
#include "preview/sheet_document.h"

#include <cerrno>
#include <system_error>

#include "preview/output_file.h"
#include "preview/render_preview.h"
#include "toolkit/core/error.h"

namespace varnello {

std::int64_t SheetDocument::draw(int fd, const std::vector<std::int64_t>& printStarts,
                                 std::int64_t fromLabel, const std::string& path) {
  SheetOptions options;
  options.stock = stock_;
  options.firstCell = firstCell_;
  options.forPrinter = true;
  options.printStarts = printStarts;
  options.fromLabel = fromLabel;
  try {
    return renderSheets(fd, path, options).labels;
  } catch (const PreviewWriteError& failure) {
    // ENOTDIR counts as missing too: part of the path exists but is not a directory. Other errno
    // values become the I/O error.
    const bool missing = failure.error() == ENOENT || failure.error() == ENOTDIR;
    throw Error(missing ? err::DeviceUnavailable : err::DeviceIoError);
  } catch (const std::system_error&) {
    throw Error(err::DeviceIoError);
  }
}

}  // namespace varnello
