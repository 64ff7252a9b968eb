#pragma once

#include <memory>
#include <string>
#include <vector>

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
  // The characters another font stood in for, a line for each face and font.
  virtual std::vector<std::string> substitutions() const = 0;
};

// Every page as a page of a PDF; the legend names the printer model.
std::unique_ptr<DrawnPicture> drawPdf(const LabelStock& stock, OutputFile& out,
                                      PrinterModel model = PrinterModel::Pin24);
// The first page as a PNG image.
std::unique_ptr<DrawnPicture> drawPng(const LabelStock& stock, OutputFile& out,
                                      PrinterModel model = PrinterModel::Pin24);

}  // namespace varnello
