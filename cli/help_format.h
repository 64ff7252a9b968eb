#pragma once

#include <CLI/CLI.hpp>
#include <memory>

namespace varnello {

// The width every line of help fits in: a terminal's 80 columns.
inline constexpr std::size_t HelpColumns = 80;

// Help in plain words: an option shows the name of its value (N, FILE) and
// nothing of types, ranges or which options need which; the description says
// that, wrapped onto indented lines so that the help fits in HelpColumns.
// Used by every command of the program.
class HelpFormat : public CLI::Formatter {
 public:
  HelpFormat();
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_option_desc(const CLI::Option* option) const override;
  std::string make_subcommand(const CLI::App* command) const override;
  std::string make_description(const CLI::App* command) const override;
};

std::shared_ptr<HelpFormat> makeHelpFormat();

// Gives `command` the help format and the program's --help and --version,
// so that each command answers them alike.
void addHelpAndVersion(CLI::App& command);

}  // namespace varnello
