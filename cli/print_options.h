#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "preview/terminal_picture.h"
#include "stock/stock.h"

namespace CLI {
class App;
class Option;
}

namespace varnello {

// What `varnello print` was asked.
struct PrintOptions {
  std::optional<std::string> label;  // LABEL.LBL
  int copies = 1;
  bool twoPart = false;
  std::optional<std::int16_t> skipBefore;  // else VRNO.INI, else 3
  std::optional<std::int16_t> skipAfter;
  bool upperCase = false;
  bool noPunctuation = false;
  std::optional<std::string> printer;  // a valid target
  std::optional<std::string> merge;    // a file, or "-"
  bool tsv = false;                    // also for a merge file named *.tsv
  bool vcard = false;                  // also for a merge file named *.vcf
  std::optional<char> delimiter;       // else found from the file
  std::optional<std::string> encoding; // a name iconv knows; else UTF-8
  bool keepBlankLines = false;         // empty fields keep their lines
  bool verbose = false;                // say how the merge file is read
  bool header = false;
  std::optional<std::string> fields;
  bool truncate = false;
  long startAt = 1;
  long startCopy = 1;  // of a merge: the copy of the first record to begin with
  bool quiet = false;
  std::optional<std::string> stockName;  // --stock NAME
  // The stock printed on: the one named, else the table's default (the
  // program settles it from the table of stocks before the print).
  Stock stock;
  int firstCell = 1;                     // of a sheet: where the print begins
  std::optional<std::string> preview;  // draw into this picture instead of printing
  AttributeCodes previewStyle;         // how `--preview -` shows bold, italic, underline
  // How long the printer may take nothing before the print fails (the
  // environment's setting; the target's own default when none).
  std::optional<std::chrono::milliseconds> printerTimeout;
};

// Adds the `print` subcommand with its options, which fill `options`, to
// `app` (the program's command line). Checks that need several options
// together are printOptionsError's.
CLI::App& addPrintCommand(CLI::App& app, PrintOptions& options);

// Adds -d QUEUE and -P QUEUE, a CUPS queue as lp and lpr name it, which
// hands `setTarget` the target cups:QUEUE; `printer` (--printer) and it
// exclude each other.
void addQueueOption(CLI::App& command, CLI::Option* printer,
                    std::function<void(const std::string&)> setTarget);

// Why the options together make no print ("" when they do), for a usage error.
std::string printOptionsError(const PrintOptions& options);

// Whether the merge is read as tab-separated values.
bool mergeIsTsv(const PrintOptions& options);
// Whether the merge is read as contact cards (vCard).
bool mergeIsVcard(const PrintOptions& options);

}  // namespace varnello
