#pragma once

#include <cerrno>
#include <memory>

#include "preview/label_stock.h"
#include "preview/output_file.h"
#include "preview/printout.h"

namespace varnello {

// A picture drawn in real fonts: the pages as they come, then its end.
class DrawnPicture : public PrintoutPageSink {
 public:
  // Writes what follows the last page; throws PreviewWriteError.
  virtual void finish() = 0;
};

// What draws the PDF and PNG pictures. The code behind it links cairo,
// fontconfig and freetype and is the module varnello-pictures.so, loaded when
// the first such picture is drawn: a run that draws none never maps them.
class PictureService {
 public:
  virtual ~PictureService() = default;
  // Every page as a page of a PDF.
  virtual std::unique_ptr<DrawnPicture> pdf(const LabelStock& stock, OutputFile& out) = 0;
  // The first page as a PNG image.
  virtual std::unique_ptr<DrawnPicture> png(const LabelStock& stock, OutputFile& out) = 0;
};

// The module's file, and the function of it that hands out its service.
inline constexpr const char* PictureModuleFile = "varnello-pictures.so";
inline constexpr const char* PictureModuleEntry = "varnello_picture_service";

// The errno of a PreviewWriteError for a picture that cannot be drawn
// because the module cannot be loaded.
inline constexpr int PictureModuleMissing = ELIBACC;

// The service of the module, loaded on first use. Throws PreviewWriteError
// naming the module's file when it cannot be loaded.
PictureService& pictureService();

}  // namespace varnello
