#pragma once

#include <cairo.h>

#include <span>

#include "preview/label_stock.h"
#include "preview/printout.h"
#include "preview/typeface_fonts.h"

namespace varnello {

// The size of a drawn page in printer units (1/360 inch): the stock, wide
// enough for text that runs off it, under a legend.
struct PageSize {
  double width = 0;
  double height = 0;
};
PageSize pageSize(const PrintoutPage& page, const LabelStock& stock);

// Draws a page in printer units: the caller's user space maps 1/360 inch to
// its device (0.2 pt for a PDF). The legend names the printer model, the
// face of every font printed, the characters another font stood in for and
// the troubles of the page; a ruler in inches runs along the stock's top,
// marking where the platen ends; the stock shows its sprocket strips,
// each label's outline, a mark on each label in trouble, and the print.
// The ruler along the stock's top, kept from page to page.
class Ruler {
 public:
  Ruler() = default;
  ~Ruler();
  Ruler(const Ruler&) = delete;
  Ruler& operator=(const Ruler&) = delete;
  void paint(cairo_t* cr, double width, TypefaceFonts& fonts);

 private:
  cairo_surface_t* picture_ = nullptr;
  double width_ = 0;
};

void paintPage(cairo_t* cr, const PrintoutPage& page, const LabelStock& stock, TypefaceFonts& fonts,
               Ruler& ruler, PrinterModel model = PrinterModel::Pin24);

// Units above the stock: up to four lines of legend, then the ruler.
// The characters in ink, each at its place less `top` units down: every run
// of a line in its font, as selectable text.
void paintPrintedCharacters(cairo_t* cr, std::span<const PrintedCharacter> characters,
                            TypefaceFonts& fonts, double top);

inline constexpr double LegendHeight = 210;

}  // namespace varnello
