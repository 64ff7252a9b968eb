#include "cli/help_format.h"

#include <CLI/CLI.hpp>
#include <sstream>
#include <string>

#include "toolkit/core/word_wrap.h"

namespace varnello {

namespace {

// CLI11 indents each line after a line break in a description to the
// description column.
std::string wrapped(const std::string& text, std::size_t width) {
  std::string out;
  for (const std::string& line : wordWrap(text, static_cast<int>(width))) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

}  // namespace

// Descriptions start in the column of the printer targets' table in the
// program's help.
HelpFormat::HelpFormat() { column_width(24); }

std::string HelpFormat::make_option_opts(const CLI::Option* option) const {
  // CLI11 adds the checks' descriptions after a colon ("N:INT in [1 - 9999]").
  const std::string name = option->get_type_name();
  if (option->get_type_size() == 0 || name.empty()) return "";
  return " " + name.substr(0, name.find(':'));
}

std::string HelpFormat::make_option_desc(const CLI::Option* option) const {
  return wrapped(option->get_description(), HelpColumns - get_column_width());
}

std::string HelpFormat::make_subcommand(const CLI::App* command) const {
  std::ostringstream out;
  CLI::detail::format_help(out, command->get_display_name(true),
                           wrapped(command->get_description(), HelpColumns - get_column_width()),
                           get_column_width());
  return out.str();
}

std::string HelpFormat::make_description(const CLI::App* command) const {
  const std::string text = command->get_description();
  return text.empty() ? text : wrapped(text, HelpColumns) + "\n";
}

std::shared_ptr<HelpFormat> makeHelpFormat() { return std::make_shared<HelpFormat>(); }

void addHelpAndVersion(CLI::App& command) {
  command.formatter(makeHelpFormat());
  command.set_help_flag("-h,--help", "show this text and exit");
  command.set_version_flag("--version", std::string("varnello ") + VARNELLO_VERSION,
                           "show the version and exit");
}

}  // namespace varnello
