/*
 * Draws a printer stream as labels on continuous stock or on sheets. Either way feed() passes
 * blocks from the descriptor to a StreamReader, whose lines a Printout cuts into pages for a sink
 * that draws into an OutputFile. The end has a fixed order: the reader finishes, the printout
 * finishes at the reader's paper position, the picture writes its end, and commit() comes last, so
 * that an exception on the way skips it. The summary is gathered after that, and troubleReport()
 * puts it into words.
 */
#include "preview/render_preview.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "preview/drawn_picture.h"
#include "preview/output_file.h"
#include "preview/printout.h"
#include "preview/sheet_layout.h"
#include "preview/sheet_pictures.h"
#include "preview/stream_reader.h"
#include "preview/terminal_picture.h"

namespace varnello {

namespace {

constexpr double FoldLength = 11.0;  // inches of continuous stock between folds

// Ignores case, so "X.PDF" counts as a PDF. The bytes are compared as unsigned char because
// std::tolower is undefined for negative values other than EOF, which a plain char above 127 may
// be.
bool endsWith(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  const std::string_view tail = text.substr(text.size() - end.size());
  return std::equal(tail.begin(), tail.end(), end.begin(),
                    [](unsigned char a, unsigned char b) {
                      return std::tolower(a) == std::tolower(b);
                    });
}

// Reads the stream to its end, or until the pictures want no more. A pipe is
// drained even then, so that the program writing it is not cut off.
void feed(int fd, StreamReader& reader, Printout& printout) {
  std::vector<std::uint8_t> block(64 * 1024);
  struct stat info {};
  // Only a regular file may be left half read. When fstat fails the input is taken for a pipe and
  // drained.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot read the printer stream");
    }
    if (got == 0) break;
    // Tested after the read, so that a pipe is still emptied while its blocks no longer reach the
    // reader.
    if (printout.done()) {
      if (regular) break;
      continue;
    }
    reader.read(std::span<const std::uint8_t>(block.data(), static_cast<std::size_t>(got)));
  }
}

// "1.5", "1.333"
std::string inches(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

}  // namespace

std::optional<PictureKind> pictureKindFor(std::string_view out) {
  if (out == "-") return PictureKind::Terminal;
  // The length test turns away a name that is nothing but the extension.
  if (endsWith(out, ".pdf") && out.size() > 4) return PictureKind::Pdf;
  if (endsWith(out, ".png") && out.size() > 4) return PictureKind::Png;
  if (endsWith(out, ".txt") && out.size() > 4) return PictureKind::Text;
  return std::nullopt;
}

PreviewSummary renderPreview(int fd, const std::string& out, const PreviewOptions& options) {
  const std::optional<PictureKind> kind = pictureKindFor(out);
  if (!kind) throw PreviewWriteError("cannot tell what picture '" + out + "' is", EINVAL);
  const LabelStock& stock = options.stock;
  std::optional<std::int64_t> labels = options.labels;
  if (*kind == PictureKind::Png && !labels) labels = PreviewOptions::DefaultPngLabels;
  // The rows that hold the first labels, on stock with several across.
  if (labels) *labels = (std::max<std::int64_t>(1, *labels) + stock.across - 1) / stock.across;
  // From here on a label means a row across the stock, counted from 0. Five labels asked for on
  // stock two across make (5 + 2 - 1) / 2 = 3 rows, so the last is 2. A request for 0 or fewer is
  // taken as one label.
  const std::optional<std::int64_t> lastLabel =
      labels ? std::optional<std::int64_t>(*labels - 1) : std::nullopt;

  OutputFile file(out);
  std::unique_ptr<PrintoutPageSink> pages;
  // Points into the object that pages owns, for the calls PrintoutPageSink does not have. It stays
  // null for the terminal and text pictures, which have no end to write and no substitutions to
  // report.
  DrawnPicture* drawn = nullptr;
  // As many whole labels as fit between folds: at a pitch of 1.5 inches 11 / 1.5 = 7.33 gives 7. A
  // pitch above 11 inches gives 0, raised to 1.
  std::int64_t perPage = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(FoldLength / stock.pitch)));
  switch (*kind) {
    case PictureKind::Pdf: {
      auto pdf = drawPdf(stock, file, options.model);
      drawn = pdf.get();
      pages = std::move(pdf);
      break;
    }
    case PictureKind::Png: {
      auto png = drawPng(stock, file, options.model);
      drawn = png.get();
      pages = std::move(png);
      // A PNG is a single page, so the page takes all the rows asked for. labels has a value here,
      // since the default was filled in above for this kind.
      perPage = *labels;
      break;
    }
    case PictureKind::Terminal:
      pages = std::make_unique<TerminalPicture>(stock, options.style, file);
      break;
    case PictureKind::Text:
      pages = std::make_unique<TerminalPicture>(stock, AttributeCodes{}, file);
      break;
  }

  Printout printout(stock, perPage, *pages, lastLabel);
  StreamReader reader(printout, options.model);
  if (stock.wideCarriage()) reader.setWideCarriage();
  feed(fd, reader, printout);
  reader.finish();
  // The paper position is read only after reader.finish(), and decides how many labels the last
  // pages show.
  printout.finish(reader.state().y);
  if (drawn != nullptr) drawn->finish();
  file.commit();

  PreviewSummary summary;
  // Rows back to labels. Whole rows are drawn, so the five labels of the example above count as 6.
  summary.labels = printout.labelsDrawn() * stock.across;
  summary.troubles = printout.troubles();
  summary.troubleCount = printout.troubleCount();
  summary.troubledLabels = printout.troubledLabels();
  summary.inkedLabels = printout.check().inkedLabels();
  summary.crossingLabels = printout.check().crossingLabels();
  summary.pitch = stock.pitch;
  summary.fittingPitch = printout.check().fittingPitch();
  summary.stoppedOnBlankPaper = printout.stoppedOnBlankPaper();
  if (drawn != nullptr) summary.substitutions = drawn->substitutions();
  return summary;
}

PreviewSummary renderSheets(int fd, const std::string& out, const SheetOptions& options) {
  const std::optional<PictureKind> kind = pictureKindFor(out);
  // A name of no known kind is refused here too, as an empty optional equals neither kind. For the
  // printer only a PDF will do.
  if (kind != PictureKind::Pdf && !(kind == PictureKind::Png && !options.forPrinter))
    throw PreviewWriteError("'" + out + "': sheets of labels are drawn into a .pdf or a .png", EINVAL);
  const SheetLayout layout(options.stock, options.firstCell, options.printStarts);
  OutputFile file(out);
  // The sheet that holds the first label to be drawn; the sheets named in the troubles are counted
  // from it.
  const std::int64_t firstPage = layout.cell(options.fromLabel).page;
  std::unique_ptr<DrawnPicture> drawn =
      kind == PictureKind::Pdf
          ? drawSheetsPdf(layout, options.forPrinter ? SheetDrawing::ForPrinter : SheetDrawing::Preview, file,
                          firstPage)
          : drawSheetPng(layout, file, firstPage);
  // A label at a time: each goes into a cell of its own; those before the
  // first asked for are read, for the printer's state, and not drawn.
  class From final : public PrintoutPageSink {
   public:
    From(PrintoutPageSink& pages, std::int64_t first) : pages_(pages), first_(first) {}
    // With one label a page, firstLabel is the label itself. An earlier label returns true without
    // reaching the picture, because false would end the whole printout.
    bool page(const PrintoutPage& page) override { return page.firstLabel < first_ || pages_.page(page); }

   private:
    PrintoutPageSink& pages_;
    std::int64_t first_;
  } from(*drawn, options.fromLabel);
  Printout printout(layout.reading(), 1, from);
  StreamReader reader(printout);
  feed(fd, reader, printout);
  reader.finish();
  printout.finish(reader.state().y);
  drawn->finish();
  file.commit();

  PreviewSummary summary;
  // Counted by the paper moved, so labels before fromLabel are included and a part of a label at
  // the end is not: 900 units at 360 a label give 2.
  summary.labels = static_cast<std::int64_t>(
      std::floor(static_cast<double>(reader.state().y) / layout.reading().pitchUnits()));
  summary.troubles = printout.troubles();
  summary.troubleCount = printout.troubleCount();
  summary.troubledLabels = printout.troubledLabels();
  summary.substitutions = drawn->substitutions();
  // Keeps places in step with troubles, as troubleReport() pairs them by index. A trouble on page
  // 4 when the first page is 3 is told as sheet 2.
  for (const LabelTrouble& trouble : summary.troubles) {
    const SheetLayout::Cell cell = layout.cell(trouble.label);
    summary.places.push_back(" (sheet " + std::to_string(cell.page - firstPage + 1) + ", cell " +
                             std::to_string(cell.number) + ")");
  }
  return summary;
}

std::string troubleReport(const PreviewSummary& summary) {
  std::string report;
  for (std::size_t i = 0; i < summary.troubles.size(); ++i) {
    // The place goes in before the first colon, so describe() has to give a line with one:
    // inserting at npos would throw std::out_of_range.
    std::string line = describe(summary.troubles[i]);
    // "label 3 (sheet 1, cell 7): line 1 ..."
    if (i < summary.places.size()) line.insert(line.find(':'), summary.places[i]);
    report += line + "\n";
  }
  if (summary.troubleCount > summary.troubles.size())
    report += "and " + std::to_string(summary.troubleCount - summary.troubles.size()) +
              " more; " + std::to_string(summary.troubledLabels) + " labels in all\n";
  // The fitting pitch went through printer units and back, so rounding alone may set it apart from
  // an equal stock pitch; the tolerance absorbs that.
  const bool otherPitch = summary.fittingPitch && std::abs(*summary.fittingPitch - summary.pitch) > 1e-9;
  // Three crossing labels of six are told in any case, two of six only when another pitch would
  // take every line. A summary from renderSheets() leaves these counts at 0 and so gets no such
  // line.
  if (summary.crossingLabels > 0 && (otherPitch || 2 * summary.crossingLabels >= summary.inkedLabels)) {
    report += std::to_string(summary.crossingLabels) + " of the " + std::to_string(summary.inkedLabels) +
              " labels printed on cross into the next one at " + inches(summary.pitch) + " in pitch";
    if (otherPitch)
      report += "; on labels at " + inches(*summary.fittingPitch) + " in pitch every line fits its label";
    report += "\n";
  }
  for (const std::string& line : summary.substitutions) report += line + "\n";
  if (summary.stoppedOnBlankPaper)
    report += "the stream feeds more than " + std::to_string(Printout::MaxBlankLabels) +
              " labels with nothing printed on them (is it a print of labels?): the picture "
              "ends after label " + std::to_string(*summary.stoppedOnBlankPaper + 1) + "\n";
  return report;
}

}  // namespace varnello
