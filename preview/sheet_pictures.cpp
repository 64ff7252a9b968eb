/*
 * Draws labels into the cells of their sheets with cairo, as a PDF of several pages or a PNG of
 * one sheet. Both pictures take labels one at a time through page() and share SheetPainter, which
 * works in printer units under a scale set on the cairo context. The finished bytes leave through
 * writeTo, and check() turns a bad cairo status back into a PreviewWriteError. finish() must come
 * last: it ends the PDF, or encodes the PNG, and reports failures that show only then.
 */
#include "preview/sheet_pictures.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "preview/page_painter.h"
#include "preview/pdf_check.h"
#include "preview/typeface_fonts.h"

namespace varnello {

namespace {

constexpr double Inch = UnitsPerInch;
// A cairo PDF surface measures in points, 72 to the inch, while the painter draws in printer
// units.
constexpr double PointsPerUnit = 72.0 / UnitsPerInch;
constexpr double PngDotsPerInch = 150;
constexpr double CornerRadius = 0.06 * Inch;

struct Rgb {
  double r, g, b;
};
constexpr Rgb Outline{0.62, 0.62, 0.6};
constexpr Rgb Trouble{0.84, 0.1, 0.1};
constexpr Rgb FirstCell{0.1, 0.35, 0.8};
constexpr Rgb Paper{1.0, 1.0, 1.0};

void colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// cairo_arc joins the current point to the start of its arc, so the four arcs also give the
// straight sides. The new sub-path keeps a line from being drawn from wherever the path stood
// before.
void roundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// What the cairo callback needs, passed as its closure. It must stay at the same address while the
// surface lives; `error` keeps the errno that a cairo status cannot carry.
struct Writer {
  OutputFile* out;
  PdfCheck* check;
  int error = 0;
};

// Called from inside cairo, which is C code, so the write error is caught here, stored and
// returned as a status instead of being thrown through cairo's frames. The PDF check sees only
// bytes the file has taken.
cairo_status_t writeTo(void* closure, const unsigned char* data, unsigned int length) {
  auto* writer = static_cast<Writer*>(closure);
  try {
    writer->out->write(data, length);
    if (writer->check != nullptr) writer->check->take(data, length);
    return CAIRO_STATUS_SUCCESS;
  } catch (const PreviewWriteError& failure) {
    writer->error = failure.error();
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

// A write error with a stored errno is reported with that errno; another cairo failure has none
// and is reported as EIO.
void check(cairo_status_t status, const Writer& writer) {
  if (status == CAIRO_STATUS_SUCCESS) return;
  if (status == CAIRO_STATUS_WRITE_ERROR && writer.error != 0)
    throw PreviewWriteError("cannot write '" + writer.out->path() + "': " + std::strerror(writer.error),
                            writer.error);
  throw PreviewWriteError(
      "cannot draw '" + writer.out->path() + "': " + cairo_status_to_string(status), EIO);
}

// Draws labels onto the pages of a surface in printer units; the surface
// is the PDF's or the PNG's.
class SheetPainter {
 public:
  SheetPainter(const SheetLayout& layout, SheetDrawing drawing, TypefaceFonts& fonts)
      : layout_(layout), drawing_(drawing), fonts_(fonts) {}

  // The page begins: paper, and for a preview the cells.
  void beginPage(cairo_t* cr, std::int64_t page) const {
    // For the printer nothing but the labels' text may reach the sheet, so the page is left
    // unpainted.
    if (drawing_ != SheetDrawing::Preview) return;
    colour(cr, Paper);
    cairo_paint(cr);
    for (int number = 1; number <= layout_.cellsPerPage(); ++number) {
      const SheetLayout::Cell cell = layout_.cellOfPage(page, number);
      outline(cr, cell, Outline, 1.5);
      // Only page 0 can have cells used up beforehand, so a later sheet gets no mark. The wider
      // coloured outline goes over the plain one just drawn.
      if (page == 0 && number == layout_.firstCell()) {
        // The first cell the print takes: a corner of its own colour.
        outline(cr, cell, FirstCell, 5);
        colour(cr, FirstCell);
        const double x = cell.left * Inch;
        const double y = cell.top * Inch;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 60, y);
        cairo_line_to(cr, x, y + 60);
        cairo_close_path(cr);
        cairo_fill(cr);
      }
    }
  }

  // One label of the reading, into its cell.
  void label(cairo_t* cr, const PrintoutPage& page) {
    const LabelStock& reading = layout_.reading();
    const SheetLayout::Cell cell = layout_.cell(page.firstLabel);
    // The outline comes before the characters, so the text stays on top of it.
    if (drawing_ == SheetDrawing::Preview && !page.troubles.empty())
      outline(cr, cell, Trouble, 6);
    // Only what prints in this label's own pitch: what reaches in from the
    // label before stays with that one.
    own_.clear();
    for (const PrintedCharacter& c : page.characters)
      if (reading.labelAt(c.y) == page.firstLabel) own_.push_back(c);
    cairo_save(cr);
    // Moves the reading's left label edge onto the cell's left edge. Only the cell's top is added
    // vertically, because the label's own top in the reading is handed to paintPrintedCharacters.
    cairo_translate(cr, cell.left * Inch - reading.labelLeft(), cell.top * Inch);
    paintPrintedCharacters(cr, own_, fonts_, reading.labelTop(page.firstLabel));
    cairo_restore(cr);
  }

 private:
  void outline(cairo_t* cr, const SheetLayout::Cell& cell, Rgb rgb, double width) const {
    const Stock& stock = layout_.stock();
    roundedRectangle(cr, cell.left * Inch, cell.top * Inch, stock.labelWidth * Inch,
                     stock.labelHeight * Inch, CornerRadius);
    colour(cr, rgb);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }

  const SheetLayout& layout_;
  SheetDrawing drawing_;
  TypefaceFonts& fonts_;
  // Kept between labels only to reuse its storage; label() empties it before filling it.
  std::vector<PrintedCharacter> own_;
};

class SheetsPdf final : public DrawnPicture {
 public:
  // The painter is given the members layout_ and fonts_, which it holds by reference, so they are
  // declared before it and the object cannot be copied. The output file is not owned and must
  // outlive the picture.
  SheetsPdf(const SheetLayout& layout, SheetDrawing drawing, OutputFile& out, std::int64_t firstPage)
      : layout_(layout),
        fonts_(FontUse::Pdf),
        painter_(layout_, drawing, fonts_),
        writer_{&out, &check_},
        sheet_(firstPage) {}
  // Releases what is left when the picture is dropped before finish() is done, which sets both
  // pointers to null as it frees them.
  ~SheetsPdf() override {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
  }
  SheetsPdf(const SheetsPdf&) = delete;
  SheetsPdf& operator=(const SheetsPdf&) = delete;

  // The surface is made with the first page, so nothing is written for a picture that never gets
  // one. A negative firstLabel stands for no label and stays on the current sheet.
  bool page(const PrintoutPage& page) override {
    const std::int64_t sheet = page.firstLabel < 0 ? sheet_ : layout_.cell(page.firstLabel).page;
    if (surface_ == nullptr) {
      const Stock& stock = layout_.stock();
      surface_ = cairo_pdf_surface_create_for_stream(writeTo, &writer_, stock.pageWidth * 72,
                                                     stock.pageHeight * 72);
      cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, "Labels");
      cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "varnello");
      cr_ = cairo_create(surface_);
      cairo_scale(cr_, PointsPerUnit, PointsPerUnit);
      painter_.beginPage(cr_, sheet_);
    }
    // Sheets without a label still come out as pages: going from sheet 0 to a label on sheet 2
    // ends two pages, and sheet 1 holds only what beginPage draws. Sheets never go back, so labels
    // must come in ascending order.
    while (sheet_ < sheet) {
      cairo_show_page(cr_);
      painter_.beginPage(cr_, ++sheet_);
    }
    if (page.firstLabel >= 0) painter_.label(cr_, page);
    check(cairo_status(cr_), writer_);
    return true;
  }

  std::vector<std::string> substitutions() const override { return fonts_.substitutions(); }

  void finish() override {
    if (surface_ == nullptr) {
      // A print of no label is a sheet left as it is: a PDF of one blank page.
      PrintoutPage none;
      none.firstLabel = -1;
      page(none);
    }
    // Ends the last sheet, which page() leaves open because more labels might have followed.
    cairo_show_page(cr_);
    cairo_destroy(cr_);
    cr_ = nullptr;
    // Finishing writes the rest of the PDF through writeTo, so errors can still arise here. The
    // status is read before the surface is destroyed, and checked after, so that a throw leaves
    // nothing to free.
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    check(status, writer_);
    // Asked only once the whole PDF has gone through the check.
    if (const std::string problem = check_.problem(); !problem.empty())
      throw PreviewWriteError(
          "cannot draw '" + writer_.out->path() + "': the PDF cairo wrote is damaged: " + problem, EIO);
  }

 private:
  SheetLayout layout_;
  TypefaceFonts fonts_;
  SheetPainter painter_;
  PdfCheck check_;
  Writer writer_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::int64_t sheet_ = 0;
};

class SheetPng final : public DrawnPicture {
 public:
  SheetPng(const SheetLayout& layout, OutputFile& out, std::int64_t firstPage)
      : layout_(layout),
        fonts_(FontUse::Image),
        painter_(layout_, SheetDrawing::Preview, fonts_),
        out_(out),
        sheet_(firstPage) {
    const double scale = PngDotsPerInch / UnitsPerInch;
    const Stock& stock = layout_.stock();
    // Rounded up so that a part of a pixel at the edge is not cut off; 8.5 by 11 inches gives 1275
    // by 1650 pixels.
    surface_ = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(stock.pageWidth * PngDotsPerInch)),
        static_cast<int>(std::ceil(stock.pageHeight * PngDotsPerInch)));
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, scale, scale);
    painter_.beginPage(cr_, sheet_);
  }
  ~SheetPng() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  SheetPng(const SheetPng&) = delete;
  SheetPng& operator=(const SheetPng&) = delete;

  // The image holds one sheet, so a label on a later one is not drawn and the answer is false.
  bool page(const PrintoutPage& page) override {
    if (layout_.cell(page.firstLabel).page > sheet_) return false;
    painter_.label(cr_, page);
    return true;
  }
  std::vector<std::string> substitutions() const override { return fonts_.substitutions(); }

  void finish() override {
    // No PDF check here, as the bytes are a PNG. The writer can be local because cairo writes the
    // whole image within this one call.
    Writer writer{&out_, nullptr};
    check(cairo_surface_write_to_png_stream(surface_, writeTo, &writer), writer);
  }

 private:
  SheetLayout layout_;
  TypefaceFonts fonts_;
  SheetPainter painter_;
  OutputFile& out_;
  std::int64_t sheet_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace

std::unique_ptr<DrawnPicture> drawSheetsPdf(const SheetLayout& layout, SheetDrawing drawing,
                                            OutputFile& out, std::int64_t firstPage) {
  return std::make_unique<SheetsPdf>(layout, drawing, out, firstPage);
}

std::unique_ptr<DrawnPicture> drawSheetPng(const SheetLayout& layout, OutputFile& out,
                                           std::int64_t firstPage) {
  return std::make_unique<SheetPng>(layout, out, firstPage);
}

}  // namespace varnello
