#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "preview/label_check.h"
#include "preview/label_stock.h"
#include "stock/stock.h"
#include "preview/terminal_picture.h"

namespace varnello {

enum class PictureKind { Pdf, Png, Terminal, Text };

// By the name asked for: "x.pdf", "x.png", "-" for the terminal, "x.txt"
// for the terminal's picture in a file; none for any other name.
std::optional<PictureKind> pictureKindFor(std::string_view out);

struct PreviewOptions {
  LabelStock stock;
  // How many labels from the first: all for a PDF and the terminal, the
  // first DefaultPngLabels for a PNG.
  std::optional<std::int64_t> labels;
  AttributeCodes style;  // for "-"
  PrinterModel model = PrinterModel::Pin24;

  static constexpr std::int64_t DefaultPngLabels = 3;
};

struct PreviewSummary {
  std::int64_t labels = 0;                // drawn
  std::vector<LabelTrouble> troubles;     // the first few
  std::uint64_t troubleCount = 0;         // all of them
  std::uint64_t troubledLabels = 0;
  // On sheets, where each of `troubles` is: " (sheet 1, cell 5)".
  std::vector<std::string> places;
  // Of the labels printed on, those a line crosses into the next one from,
  // at the stock's pitch; and a pitch on which every line fits its label.
  std::uint64_t inkedLabels = 0;
  std::uint64_t crossingLabels = 0;
  double pitch = 1;
  std::optional<double> fittingPitch;
  // Where the picture ends for paper fed blank on and on, if it does.
  std::optional<std::int64_t> stoppedOnBlankPaper;
  // Characters the face printed lacks, drawn in another font: "OCR-A lacks
  // É: drawn in DejaVu Sans".
  std::vector<std::string> substitutions;
};

// Reads a printer stream from `fd` to its end and draws it into `out`,
// replaced whole at the end. Throws PreviewWriteError when the picture cannot
// be written, std::system_error when the stream cannot be read.
PreviewSummary renderPreview(int fd, const std::string& out, const PreviewOptions& options);

// A stock of sheets: the labels of the stream, each into the next cell from
// the first cell on. For the printer a PDF of the sheets' size with the text
// alone; for a preview the cells drawn too (a PNG: the first sheet).
struct SheetOptions {
  Stock stock;
  int firstCell = 1;
  bool forPrinter = false;
  // Where each print of the stream begins (its first label); each on fresh
  // sheets. Only the labels from `fromLabel` on are drawn, their sheets
  // first in the picture.
  std::vector<std::int64_t> printStarts = {0};
  std::int64_t fromLabel = 0;
};
// Reads a printer stream from `fd` to its end and draws it onto sheets, into
// `out` (a .pdf, or for a preview a .png), replaced whole at the end; throws
// as renderPreview() does. The troubles name each label of the stream by
// its number from 1; `labels` is how many the stream holds, by the paper
// it moved.
PreviewSummary renderSheets(int fd, const std::string& out, const SheetOptions& options);

// The short report: a line a trouble, "label 2: line 1 runs past the right
// edge of the label", then how many more; where labels cross into the next
// one, how many of those printed on do, at least where half of them do or
// another pitch would take every line, and that pitch; then a line for each face whose characters another font stood in
// for; "" when there is nothing to say.
std::string troubleReport(const PreviewSummary& summary);

}  // namespace varnello
