/*
 * Draws a printer stream, from a file or standard input, as the labels it would print. The work
 * goes in three steps over one PreviewCommandOptions: addPreviewCommand lets CLI11 fill it,
 * previewOptionsError judges it before the table of stocks is read, and runPreviewCommand does the
 * drawing once the caller has put the chosen stock into it. stockOf serves both the check and the
 * drawing, so a size is read by the same rules in each. Trouble is told on standard error and in
 * the exit status.
 */
#include "shell/preview_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "cli/help_format.h"
#include "preview/label_stock.h"
#include "preview/output_file.h"
#include "preview/render_preview.h"
#include "shell/terminal_picture_style.h"

namespace varnello {

namespace {

constexpr int InputUnreadable = 66;   // as sysexits.h's EX_NOINPUT
constexpr int CannotCreate = 73;      // EX_CANTCREAT
constexpr int ReadFailed = 74;        // EX_IOERR

// A From/To label with the default skips takes 1.5 in of stock from one top
// to the next; the stream itself does not say so.
constexpr double TwoPartPitch = 1.5;

constexpr const char* Footer = R"(OUT says what is drawn:
  OUT.pdf   every label, one page per 11 inches of stock, the text selectable
  OUT.png   the first labels (3, or --labels N), at 150 dots an inch
  -         the labels as text in the terminal, framed, with bold, italic and
            underline where the terminal has them
  OUT.txt   the same as plain text in a file

The stream is read as an ESC/P printer reads it (a 24-pin ESC/P 2 printer, or
a 9-pin one with --model 9pin): the left margin in columns of the pitch in
force, pitches, condensed, double width, double height from the baseline up,
emphasized, double strike, italic, underline, draft and letter quality, the
typefaces, code page 850. Text that runs off a label, reaches above it,
crosses into the next one or prints over another line marks the label and is
listed on standard error, and so is a character a face's font lacks, drawn in
another font. The stock's left edge is at the printer's first column.

Example:
  varnello --printer labels.prn        # print some labels into a file
  varnello preview labels.prn -o labels.pdf
)";

std::optional<LabelStock> stockOf(const PreviewCommandOptions& options, std::string& why) {
  // A stock of the table: the one named, or a default of the user's own.
  if (options.stockName || (!options.stock.name.empty() && options.stock.name != DefaultStockName)) {
    return LabelStock::of(options.stock);
  }
  // From here the stock is described by options: a default LabelStock is the start, and each
  // option given replaces its part, so --label alone keeps the default pitch.
  LabelStock stock;
  if (!options.label.empty()) {
    const std::optional<LabelStock> size = parseLabelSize(options.label);
    if (!size) {
      why = "--label: '" + options.label + "' is no size WxH in inches, such as 3.5x15/16";
      return std::nullopt;
    }
    stock.width = size->width;
    stock.height = size->height;
  }
  // With the default height of 15/16 in this leaves 1.5 - 0.9375 = 0.5625 in from one label's
  // bottom to the next one's top, against 0.0625 at the default pitch of 1.
  if (options.twoPart) stock.pitch = TwoPartPitch;
  if (!options.pitch.empty()) {
    const std::optional<double> pitch = parseInches(options.pitch);
    if (!pitch) {
      why = "--pitch: '" + options.pitch + "' is no length in inches, such as 1 or 1.5";
      return std::nullopt;
    }
    stock.pitch = *pitch;
  }
  // Judged last, when size and pitch are both final, so that they are seen together.
  why = stockProblem(stock);
  if (!why.empty()) return std::nullopt;
  return stock;
}

}  // namespace

// CLI11 writes into `options` during parse, so it must live at least that long; the returned
// command is owned by `app`.
CLI::App& addPreviewCommand(CLI::App& app, PreviewCommandOptions& options) {
  CLI::App& preview = *app.add_subcommand(
      "preview", "Draw a printer stream as the labels it prints: PDF, PNG or the terminal.");
  addHelpAndVersion(preview);
  preview.footer(Footer);
  preview.add_option("JOB", options.job, "a printer stream, such as a file of --printer FILE (default: standard input)")
      ->type_name("");
  preview.add_option("-o,--output", options.output, "the picture: OUT.pdf, OUT.png, OUT.txt or - (below)")
      ->type_name("OUT")
      ->required();
  // Size and pitch are taken as text, since 3.5x15/16 is no plain number; stockOf reads them.
  preview.add_option("--label", options.label, "the size of a label in inches (default 3.5x15/16)")
      ->type_name("WxH");
  preview.add_option("--pitch", options.pitch, "inches from one label's top to the next (default 1)")
      ->type_name("P");
  // excludes looks --pitch up by name and throws if it is unknown, so --pitch has to be added
  // first.
  preview.add_flag("--two-part", options.twoPart,
                   "two-part labels: a pitch of 1.5 in, where each part of the default skips fits a label")
      ->excludes("--pitch");
  preview.add_option("--model", options.model,
                     "the printer the stream is for: 24pin (ESC/P 2, the default) or 9pin (ESC/P)")
      ->type_name("24pin|9pin")
      ->check(CLI::IsMember({"24pin", "9pin"}));
  preview.add_option("--stock", options.stockName,
                     "the label stock, a name of 'varnello --list-stocks' (default: its default)")
      ->type_name("NAME");
  preview
      .add_option("--first-cell", options.firstCell,
                  "on a stock of sheets, begin at cell N of the first sheet (1: its top left)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  // The text must be digits with at least one that is not 0: '12' and '007' pass, '0' and '2.5' do
  // not. The empty description adds nothing to the type name, which stays a plain N.
  preview.add_option("--labels", options.labels, "draw only the first N labels")
      ->type_name("N")
      ->check(CLI::Validator(
          [](std::string& text) {
            return text.find_first_not_of("0123456789") == std::string::npos && text.find_first_not_of('0') != std::string::npos
                       ? std::string()
                       : "'" + text + "' is no number of labels";
          },
          ""));
  return preview;
}

std::string previewOptionsError(const PreviewCommandOptions& options) {
  if (!pictureKindFor(options.output))
    return "--output: '" + options.output + "' must end in .pdf, .png or .txt, or be - for the terminal";
  if (options.stockName && (!options.label.empty() || !options.pitch.empty() || options.twoPart))
    return "--stock names a stock of the table; --label, --pitch and --two-part describe one: give "
           "one or the other";
  std::string why;
  // Called only for `why`. A named stock is left out, as the table it is looked up in has not been
  // read yet.
  if (!options.stockName && !stockOf(options, why)) return why;
  // A terminal as standard input would leave the program waiting for someone to type a stream; a
  // file or a pipe passes.
  if ((options.job.empty() || options.job == "-") && ::isatty(STDIN_FILENO) == 1)
    return "no printer stream: name a JOB file or pipe one in";
  return {};
}

int runPreviewCommand(const PreviewCommandOptions& options) {
  std::string why;
  const bool sheets = options.stock.kind == StockKind::Sheet;
  // These checks need the settled stock, so previewOptionsError could not make them. On a sheet of
  // 30 labels cell 30 is accepted and 31 refused.
  if (options.firstCell != 1 && !sheets)
    why = "--first-cell is for a stock of sheets; '" + options.stock.name + "' is continuous";
  else if (sheets && options.firstCell > options.stock.labelsPerSheet())
    why = "--first-cell " + std::to_string(options.firstCell) + " is past the last of the " +
          std::to_string(options.stock.labelsPerSheet()) + " labels of a sheet of " +
          options.stock.name;
  else if (sheets && pictureKindFor(options.output) != PictureKind::Pdf &&
           pictureKindFor(options.output) != PictureKind::Png)
    why = "--output: sheets of labels are drawn into OUT.pdf or OUT.png";
  if (!why.empty()) {
    std::fprintf(stderr, "varnello preview: %s\n", why.c_str());
    return 2;
  }
  PreviewOptions preview;
  const std::optional<LabelStock> stock = stockOf(options, why);
  if (!stock) {
    std::fprintf(stderr, "varnello preview: %s\n", why.c_str());
    return 2;
  }
  preview.stock = *stock;
  preview.labels = options.labels;
  // The IsMember check let only 24pin and 9pin through, so what is not 9pin is 24pin.
  preview.model = options.model == "9pin" ? PrinterModel::Pin9 : PrinterModel::Pin24;
  if (options.output == "-") preview.style = terminalPictureStyle();

  const bool fromInput = options.job.empty() || options.job == "-";
  const int fd = fromInput ? STDIN_FILENO : ::open(options.job.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "varnello preview: cannot read '%s': %s\n", options.job.c_str(),
                 std::strerror(errno));
    return InputUnreadable;
  }
  // The handlers below set this instead of returning, so that the file is still closed after them.
  int status = 0;
  try {
    const PreviewSummary summary =
        sheets ? renderSheets(fd, options.output, {options.stock, options.firstCell, false})
               : renderPreview(fd, options.output, preview);
    // Labels with trouble are reported but leave the status at 0, since the picture was drawn.
    std::fputs(troubleReport(summary).c_str(), stderr);
  } catch (const PreviewWriteError& failure) {
    std::fprintf(stderr, "varnello preview: %s\n", failure.what());
    status = CannotCreate;
  } catch (const std::system_error& failure) {
    std::fprintf(stderr, "varnello preview: '%s': %s\n", fromInput ? "-" : options.job.c_str(),
                 failure.code().message().c_str());
    // Opening a directory for reading succeeds and only the read fails, with EISDIR, so that case
    // gets the status of a job that cannot be opened.
    status = failure.code().value() == EISDIR ? InputUnreadable : ReadFailed;
  }
  // Standard input was not opened here and is left open.
  if (!fromInput) ::close(fd);
  return status;
}

}  // namespace varnello
