#pragma once

#include <CLI/CLI.hpp>
#include <memory>

namespace varnello {

// Help in plain words: an option shows the name of its value (N, FILE) and
// nothing of types, ranges or which options need which; the description says
// that. Used by every command of the program.
class HelpFormat : public CLI::Formatter {
 public:
  HelpFormat();
  std::string make_option_opts(const CLI::Option* option) const override;
};

std::shared_ptr<HelpFormat> makeHelpFormat();

}  // namespace varnello
