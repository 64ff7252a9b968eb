#pragma once

#include <memory>

#include "preview/label_stock.h"
#include "preview/output_file.h"
#include "preview/printout.h"

namespace varnello {

// A picture drawn in real fonts (cairo, in the fonts fontconfig finds): the
// pages as they come, then its end.
class DrawnPicture : public PrintoutPageSink {
 public:
  // Writes what follows the last page; throws PreviewWriteError.
  virtual void finish() = 0;
};

// Every page as a page of a PDF.
std::unique_ptr<DrawnPicture> drawPdf(const LabelStock& stock, OutputFile& out);
// The first page as a PNG image.
std::unique_ptr<DrawnPicture> drawPng(const LabelStock& stock, OutputFile& out);

}  // namespace varnello
