#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cli/print_command.h"
#include "preview/preview_picture.h"
#include "preview/render_preview.h"
#include "preview/sheet_document.h"
#include "shell/command_line.h"
#include "shell/program.h"
#include "shell/terminal_picture_style.h"
#include "toolkit/backends/terminal/terminal_backend.h"
#include "stock/stock_files.h"
#include "printing/stock_printer.h"
#include "toolkit/devices/command_printer_target.h"
#include "toolkit/devices/console_speaker.h"
#include "toolkit/devices/document_printer_target.h"
#include "toolkit/devices/printer_address.h"
#include "toolkit/devices/printer_list.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/printer_targets.h"
#include "toolkit/devices/text_file.h"
#include "toolkit/forms/desktop.h"

namespace {

// sysexits.h's EX_CONFIG: the user's table of stocks cannot be used.
constexpr int BadConfiguration = 78;

}  // namespace

int main(int argc, char** argv) {
  using namespace varnello;

  // Everything about the command line is settled before the screen is touched.
  const CommandLine options = parseCommandLine(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", options.command.c_str(),
                 options.error.c_str(), options.command.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs((options.helpText + defaultTargetText(defaultPrinterTarget())).c_str(), stdout);
    // The stock the screen would print on; a table with problems says so
    // when it is used, not here.
    const LoadedStocks stocks = loadStockTable();
    const Stock* stock = options.stockName ? stocks.table.find(*options.stockName)
                                           : stocks.table.defaultStock();
    if (stock != nullptr) std::fputs(stockText(*stock).c_str(), stdout);
    return 0;
  }
  if (options.listPrinters) {
    std::fputs((options.namesOnly ? printerNamesText() : printerListText()).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(versionText().c_str(), stdout);
    return 0;
  }

  // A plain name that is a CUPS queue and no file would print into a new file
  // of that name.
  const std::optional<std::string>& named =
      options.print ? options.printOptions.printer : options.printer;
  if (!options.preview && named) {
    const std::string why = queueNamedAsFile(*named);
    if (!why.empty()) {
      const char* teller = options.print ? "varnello print" : "varnello";
      std::fprintf(stderr, "%s: --printer %s\n", teller, why.c_str());
      return 2;
    }
  }

  // The table of stocks, the shipped one and the user's, for every run that
  // prints, draws or lists them.
  const std::string teller =
      options.print ? "varnello print" : options.preview ? "varnello preview" : "varnello";
  const LoadedStocks stocks = loadStockTable();
  if (!stocks.problems.empty()) {
    for (const std::string& problem : stocks.problems)
      std::fprintf(stderr, "%s: %s\n", teller.c_str(), problem.c_str());
    std::fprintf(stderr, "%s: the table of label stocks cannot be used\n", teller.c_str());
    return BadConfiguration;
  }
  if (options.listStocks) {
    std::fputs(stocks.table.listing().c_str(), stdout);
    return 0;
  }
  const std::optional<std::string>& stockName = options.print     ? options.printOptions.stockName
                                                : options.preview ? options.previewOptions.stockName
                                                                  : options.stockName;
  const Stock* stock = stockName ? stocks.table.find(*stockName) : stocks.table.defaultStock();
  if (stock == nullptr) {
    std::fprintf(stderr, "%s: --stock: '%s' is no label stock here; 'varnello --list-stocks' lists them\n",
                 teller.c_str(), stockName->c_str());
    return 2;
  }

  std::optional<std::chrono::milliseconds> printerTimeout;
  if (const char* text = std::getenv(PrinterTimeoutVariable)) {
    printerTimeout = parsePrinterTimeout(text);
    if (!printerTimeout) {
      std::fprintf(stderr, "varnello: %s must be a number of seconds from 0.1 to 86400, not '%s'\n",
                   PrinterTimeoutVariable, text);
      return 2;
    }
  }

  // No write ends the program by a signal: not to a printer that went away
  // (that is an error number), nor to a closed standard error (a failure
  // still exits with 1).
  std::signal(SIGPIPE, SIG_IGN);
  // A `|COMMAND` printer's processes are ended as a group; those whose shell
  // has ended come to us, so that the group can be reaped whole.
  CommandPrinterTarget::adoptOrphans();

  if (options.print) {
    const std::vector<std::string> words(argv, argv + argc);
    PrintOptions print = options.printOptions;
    print.printerTimeout = printerTimeout;
    print.stock = *stock;
    if (print.preview == "-") print.previewStyle = terminalPictureStyle();
    return runPrintCommand(print, words);
  }
  if (options.preview) {
    PreviewCommandOptions preview = options.previewOptions;
    preview.stock = *stock;
    return runPreviewCommand(preview);
  }

  // The screen prints standard and two-part labels on its stock.
  for (LabelType type : {LabelType::Standard, LabelType::TwoPart}) {
    PrintJob job;
    job.type = type;
    if (const std::string why = StockPrinter::problem(job, *stock); !why.empty()) {
      std::fprintf(stderr, "varnello: --stock: %s\n", why.c_str());
      return 2;
    }
  }

  // What saves of an earlier run left when it was killed in the middle of
  // one; a minute old at least, so that a save another run makes now keeps
  // its temporary.
  RemoveLeftTemporaries(std::chrono::minutes(1));

  // Sheets go into a PDF, continuous labels to a printer of ESC/P bytes.
  const std::optional<std::string> printerText =
      options.printer ? options.printer : defaultPrinterTarget();
  const std::optional<PrinterAddress> address =
      printerText ? parsePrinterTarget(*printerText).address : std::nullopt;
  const bool pdfFile = address && address->kind == PrinterAddress::Kind::Path &&
                       address->path.size() > 4 &&
                       pictureKindFor(address->path) == PictureKind::Pdf;
  const bool sheets = stock->kind == StockKind::Sheet;
  if (sheets && !pdfFile && !(address && address->kind == PrinterAddress::Kind::Cups)) {
    std::fprintf(stderr,
                 "varnello: '%s' is a stock of sheets for a laser or inkjet printer: print it to a "
                 "CUPS queue (--printer cups:QUEUE or ipp://...) or into --printer FILE.pdf\n",
                 stock->name.c_str());
    return 2;
  }
  if (options.firstCell != 1 && !sheets) {
    std::fprintf(stderr, "varnello: --first-cell is for a stock of sheets; '%s' is continuous\n",
                 stock->name.c_str());
    return 2;
  }
  if (sheets && options.firstCell > stock->labelsPerSheet()) {
    std::fprintf(stderr,
                 "varnello: --first-cell %d is past the last of the %d labels of a sheet of %s\n",
                 options.firstCell, stock->labelsPerSheet(), stock->name.c_str());
    return 2;
  }
  if (!sheets && pdfFile) {
    std::fprintf(stderr,
                 "varnello: '%s' would be a PDF, which takes a stock of sheets; '%s' is continuous, "
                 "printed as ESC/P\n",
                 address->path.c_str(), stock->name.c_str());
    return 2;
  }

  // Whatever goes wrong (no terminal, an unknown terminal type) is said in one
  // line, after the terminal has been given back by the unwinding.
  try {
    // `--printer preview:PICTURE` draws on the stock.
    PreviewOptions drawn;
    if (stock->name != DefaultStockName) drawn.stock = LabelStock::of(*stock);
    PreviewPicture picture{drawn};
    SheetDocument document(*stock, options.firstCell);
    std::unique_ptr<PrinterTarget> target;
    if (sheets && pdfFile)
      target = std::make_unique<DocumentPrinterTarget>(document, nullptr, address->path);
    else if (sheets)
      target = std::make_unique<DocumentPrinterTarget>(document, openPrinterTarget(*printerText));
    else
      target = options.printer ? openPrinterTarget(*options.printer, &picture)
                               : openDefaultPrinterTarget();
    if (target && printerTimeout) target->setNoProgressTimeout(*printerTimeout);
    PrinterStream printer(target.get());

    TerminalBackend screen;
    std::unique_ptr<Speaker> speaker = makeConsoleSpeaker([&screen] { screen.bell(); });

    Program program(screen, printer, *speaker, *stock);
    return program.run();
  } catch (const EndRequested& end) {
    // The event loop ends the program on it; one that escapes the loop (a
    // signal while a print runs outside it) ends the program the same way,
    // after the unwinding gave the terminal back.
    return exitStatusOfSignal(end.signal);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "varnello: %s\n", failure.what());
    return 1;
  }
}
