#include "cli/help_format.h"

#include <CLI/CLI.hpp>

namespace varnello {

HelpFormat::HelpFormat() { column_width(26); }

std::string HelpFormat::make_option_opts(const CLI::Option* option) const {
  // CLI11 adds the checks' descriptions after a colon ("N:INT in [1 - 9999]").
  const std::string name = option->get_type_name();
  if (option->get_type_size() == 0 || name.empty()) return "";
  return " " + name.substr(0, name.find(':'));
}

std::shared_ptr<HelpFormat> makeHelpFormat() { return std::make_shared<HelpFormat>(); }

}  // namespace varnello
