#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/print_options.h"
#include "shell/preview_command.h"
#include "stock/stock.h"

namespace varnello {

// What `varnello` was asked on its command line: the screen (with its
// `--printer`), or a subcommand. A non-empty `error` means the caller writes
// it to standard error, prefixed by `command`, and exits with 2 before the
// screen is touched; `help` asks for `helpText` on standard output.
struct CommandLine {
  std::optional<std::string> printer;  // a valid `--printer` target
  bool help = false;
  bool version = false;
  bool listPrinters = false;
  bool namesOnly = false;  // --list-printers --names
  bool listStocks = false;
  // `--stock NAME` for the screen; given before a subcommand, for it too.
  std::optional<std::string> stockName;
  int firstCell = 1;  // `--first-cell N` for the screen's first print on sheets
  std::string error;
  std::string command = "varnello";  // the (sub)command the help or the error is about
  std::string helpText;
  // `varnello print ...`
  bool print = false;
  PrintOptions printOptions;
  // `varnello preview ...`
  bool preview = false;
  PreviewCommandOptions previewOptions;
};

// `args` without the program name.
CommandLine parseCommandLine(std::span<const char* const> args);
CommandLine parseCommandLine(int argc, const char* const* argv);

// The environment variable that sets how long a printer may take nothing
// before a print fails (fault 24), in seconds.
inline constexpr const char* PrinterTimeoutVariable = "VARNELLO_PRINTER_TIMEOUT";
// A number of seconds from 0.1 to 86400, fractions allowed; std::nullopt for
// anything else.
std::optional<std::chrono::milliseconds> parsePrinterTimeout(std::string_view text);

std::string usageText();
// The last line of --help: the target used without --printer on this machine.
std::string defaultTargetText(const std::optional<std::string>& target);
std::string versionText();
// The line of --help after it: the label stock the screen prints on.
std::string stockText(const Stock& stock);

}  // namespace varnello
