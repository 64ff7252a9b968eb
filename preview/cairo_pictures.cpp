/*
 * Draws printout pages with cairo and streams the encoded bytes to an OutputFile. Both sinks scale
 * from printer units and leave the drawing to paintPage; the PDF one keeps a single surface across
 * pages until finish, while the PNG one makes and writes an image within a single call. Cairo
 * hands its bytes to writeTo, which notes a failed write in the PictureWriter, and check later
 * throws it as PreviewWriteError.
 */
#include "preview/cairo_pictures.h"

#include <cairo-pdf.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "preview/page_painter.h"

namespace varnello {

namespace {

// With 360 units to the inch this is 0.2, so a width of 1260 units (3.5 inches) becomes 252
// points.
constexpr double PointsPerUnit = 72.0 / UnitsPerInch;

// Cairo is a C library, so a write error must not be thrown through its frames: the errno is kept
// in the writer and cairo gets only a status.
cairo_status_t writeTo(void* closure, const unsigned char* data, unsigned int length) {
  auto* writer = static_cast<PictureWriter*>(closure);
  try {
    writer->out->write(data, length);
    if (writer->check != nullptr) writer->check->take(data, length);
    return CAIRO_STATUS_SUCCESS;
  } catch (const PreviewWriteError& failure) {
    writer->error = failure.error();
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

void check(cairo_status_t status, OutputFile& out, int writeError) {
  // A write that failed is the cause, whatever cairo made of it (a PDF
  // surface may not say so at all).
  if (status == CAIRO_STATUS_SUCCESS && writeError == 0) return;
  if (writeError != 0)
    throw PreviewWriteError("cannot write '" + out.path() + "': " + std::strerror(writeError),
                            writeError);
  throw PreviewWriteError("cannot draw '" + out.path() + "': " + cairo_status_to_string(status),
                          EIO);
}

}  // namespace

PdfPictures::PdfPictures(const LabelStock& stock, TypefaceFonts& fonts, OutputFile& out, PrinterModel model)
    : stock_(stock), fonts_(fonts), model_(model), writer_{&out, 0, &check_} {}

PdfPictures::~PdfPictures() {
  // Destroying a surface that was not finished makes cairo write its remaining output through
  // writeTo. The writer is still alive in this body, but an error met here is not reported.
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

bool PdfPictures::page(const PrintoutPage& page) {
  const PageSize size = pageSize(page, stock_);
  const double width = size.width * PointsPerUnit;
  const double height = size.height * PointsPerUnit;
  // The surface needs a size at creation, so it waits for the first page; later pages set theirs
  // before anything is drawn on them.
  if (surface_ == nullptr) {
    surface_ = cairo_pdf_surface_create_for_stream(writeTo, &writer_, width, height);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, "Label preview");
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "varnello");
    cr_ = cairo_create(surface_);
  } else {
    cairo_pdf_surface_set_size(surface_, width, height);
  }
  // Without the save and restore the scale would pile up: 0.2 on the first page, 0.04 on the
  // second.
  cairo_save(cr_);
  cairo_scale(cr_, PointsPerUnit, PointsPerUnit);
  paintPage(cr_, page, stock_, fonts_, ruler_, model_);
  cairo_restore(cr_);
  cairo_show_page(cr_);
  check(cairo_status(cr_), *writer_.out, writer_.error);
  return true;
}

void PdfPictures::finish() {
  // With no page drawn, or on a second call, there is nothing to end.
  if (surface_ == nullptr) return;
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  // Read after finishing, which can still write and fail, and before the surface is released.
  const cairo_status_t status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  check(status, *writer_.out, writer_.error);
  // Asked last, because the end of the PDF passes through the check only when the surface is
  // finished.
  if (const std::string problem = check_.problem(); !problem.empty())
    throw PreviewWriteError("cannot draw '" + writer_.out->path() + "': the PDF cairo wrote is damaged: " + problem,
                            EIO);
}

bool PngPicture::page(const PrintoutPage& page) {
  const PageSize size = pageSize(page, stock_);
  // 150 / 360 pixels a unit: a page 3600 units wide gives 1500 pixels, and a fraction is rounded
  // up so that the edge is not cut off.
  const double scale = DotsPerInch / UnitsPerInch;
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(size.width * scale)),
      static_cast<int>(std::ceil(size.height * scale)));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  paintPage(cr, page, stock_, fonts_, ruler_, model_);
  cairo_destroy(cr);
  PictureWriter writer{&out_};
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, writeTo, &writer);
  cairo_surface_destroy(surface);
  check(status, out_, writer.error);
  return false;
}

}  // namespace varnello
