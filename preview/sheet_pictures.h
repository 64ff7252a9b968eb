#pragma once

#include <memory>

#include "preview/drawn_picture.h"
#include "preview/output_file.h"
#include "preview/sheet_layout.h"

namespace varnello {

enum class SheetDrawing : std::uint8_t {
  ForPrinter,  // a PDF page a sheet, the sheet's size, only the labels' text
  Preview,     // the same with each cell's outline, the first cell marked, a
               // label in trouble in red
};

// The labels of a printout on sheets: the printout's pages are one label
// each (of the layout's reading), each drawn into its cell.
// `firstPage`, of the layout's sheets, is the picture's first.
std::unique_ptr<DrawnPicture> drawSheetsPdf(const SheetLayout& layout, SheetDrawing drawing,
                                            OutputFile& out, std::int64_t firstPage = 0);
// The first sheet as a PNG image, as the preview draws it.
std::unique_ptr<DrawnPicture> drawSheetPng(const SheetLayout& layout, OutputFile& out,
                                           std::int64_t firstPage = 0);

}  // namespace varnello
