#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "stock/stock.h"

namespace varnello {

// `varnello preview [JOB] -o OUT`: what was asked.
struct PreviewCommandOptions {
  std::string job;     // a printer stream file; "" or "-" for standard input
  std::string output;  // OUT.pdf, OUT.png, OUT.txt or "-" for the terminal
  std::string label;   // WxH in inches; "" for the default
  std::string pitch;   // in inches; "" for the default
  bool twoPart = false;  // two-part labels: a pitch of 1.5 in
  std::string model = "24pin";  // the printer the stream is for: 24pin or 9pin
  std::optional<std::int64_t> labels;
  std::optional<std::string> stockName;  // --stock NAME
  int firstCell = 1;                     // of a stock of sheets
  Stock stock;                           // settled from the table of stocks
};

// Adds the `preview` subcommand and its options to `app`.
CLI::App& addPreviewCommand(CLI::App& app, PreviewCommandOptions& options);
// Why the options cannot be drawn, or "".
std::string previewOptionsError(const PreviewCommandOptions& options);

// Reads the stream and draws it; the troubles on the labels go to standard
// error. Returns the exit status: 0 drawn, 66 the job cannot be read, 73 the
// picture cannot be written, 74 reading failed.
int runPreviewCommand(const PreviewCommandOptions& options);

}  // namespace varnello
