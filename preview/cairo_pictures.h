#pragma once

#include <cairo.h>

#include "preview/label_stock.h"
#include "preview/output_file.h"
#include "preview/page_painter.h"
#include "preview/pdf_check.h"
#include "preview/printout.h"
#include "preview/typeface_fonts.h"

namespace varnello {

// Where cairo writes a picture, and the errno of a write that failed.
struct PictureWriter {
  OutputFile* out;
  int error = 0;
  PdfCheck* check = nullptr;  // what a PDF's bytes go through as well
};

// Every page of the printout as a page of a PDF: vector, the text selectable.
class PdfPictures : public PrintoutPageSink {
 public:
  PdfPictures(const LabelStock& stock, TypefaceFonts& fonts, OutputFile& out,
              PrinterModel model = PrinterModel::Pin24);
  ~PdfPictures() override;
  PdfPictures(const PdfPictures&) = delete;
  PdfPictures& operator=(const PdfPictures&) = delete;

  bool page(const PrintoutPage& page) override;
  // Writes the end of the PDF and checks the whole; throws
  // PreviewWriteError, also for a PDF that cairo wrote damaged.
  void finish();

 private:
  LabelStock stock_;
  TypefaceFonts& fonts_;
  PrinterModel model_;
  Ruler ruler_;
  PdfCheck check_;
  PictureWriter writer_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// The first page of the printout as a PNG image.
class PngPicture : public PrintoutPageSink {
 public:
  static constexpr double DotsPerInch = 150;

  PngPicture(const LabelStock& stock, TypefaceFonts& fonts, OutputFile& out,
             PrinterModel model = PrinterModel::Pin24)
      : stock_(stock), fonts_(fonts), model_(model), out_(out) {}

  bool page(const PrintoutPage& page) override;

 private:
  LabelStock stock_;
  TypefaceFonts& fonts_;
  PrinterModel model_;
  Ruler ruler_;
  OutputFile& out_;
};

}  // namespace varnello
