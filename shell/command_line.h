#pragma once

#include <optional>
#include <span>
#include <string>

namespace varnello {

// What `varnello` was asked on its command line. A non-empty `error` means
// the caller writes it to standard error and exits with code 2 before the
// screen is touched.
struct CommandLine {
  std::optional<std::string> printer;  // a valid `--printer` target
  bool help = false;
  bool version = false;
  std::string error;
};

// `args` without the program name.
CommandLine parseCommandLine(std::span<const char* const> args);
CommandLine parseCommandLine(int argc, const char* const* argv);

std::string usageText();
std::string versionText();

}  // namespace varnello
