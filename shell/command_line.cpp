#include "shell/command_line.h"

#include <string_view>

#include "shell/preview_target.h"
#include "toolkit/devices/printer_address.h"

namespace varnello {

namespace {

constexpr std::string_view PrinterOption = "--printer";

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::optional<std::string_view> value;
    if (arg == "--help") {
      line.help = true;
      continue;
    }
    if (arg == "--version") {
      line.version = true;
      continue;
    }
    if (arg == PrinterOption) {
      if (i + 1 == args.size()) {
        line.error = "option '--printer' needs a TARGET";
        return line;
      }
      value = args[++i];
    } else if (arg.starts_with(std::string(PrinterOption) + "=")) {
      value = arg.substr(PrinterOption.size() + 1);
    } else if (arg.starts_with("-")) {
      line.error = "unknown option '" + std::string(arg) + "'";
      return line;
    } else {
      line.error = "unexpected argument '" + std::string(arg) + "'";
      return line;
    }
    const ParsedPrinterTarget parsed = parsePrinterTarget(*value);
    if (!parsed.address) {
      line.error = parsed.error;
      return line;
    }
    line.error = previewTargetProblem(*value);
    if (!line.error.empty()) return line;
    line.printer = std::string(*value);  // the last one given counts
  }
  return line;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) return {};
  return parseCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
}

std::string usageText() {
  return "Usage: varnello [--printer TARGET]\n"
         "       varnello --help | --version\n"
         "\n"
         "Prints mailing labels on a dot-matrix printer.\n"
         "\n"
         "  --printer TARGET  where the printer bytes go:\n"
         "      PATH                  a printer device (/dev/usb/lp0) or a file, appended to\n"
         "      socket://HOST[:PORT]  a raw network printer (port 9100 when none is given)\n"
         "      '|COMMAND'            each print piped into COMMAND, e.g. '|lp -d dotmatrix -o "
         "raw'\n"
         "      preview:PICTURE       no printer: each print redraws PICTURE (.pdf or .png)\n"
         "                            with all printed since the start\n"
         "    Without it: /dev/usb/lp0, else /dev/lp0, else no printer.\n"
         "  --help            show this text and exit\n"
         "  --version         show the version and exit\n";
}

std::string versionText() { return std::string("varnello ") + VARNELLO_VERSION + "\n"; }

}  // namespace varnello
