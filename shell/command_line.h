#pragma once

#include <optional>
#include <span>
#include <string>

#include "cli/print_options.h"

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
  std::string error;
  std::string command = "varnello";  // the (sub)command the help or the error is about
  std::string helpText;
  // `varnello print ...`
  bool print = false;
  PrintOptions printOptions;
};

// `args` without the program name.
CommandLine parseCommandLine(std::span<const char* const> args);
CommandLine parseCommandLine(int argc, const char* const* argv);

std::string usageText();
// The last line of --help: the target used without --printer on this machine.
std::string defaultTargetText(const std::optional<std::string>& target);
std::string versionText();

}  // namespace varnello
