#pragma once

#include <span>
#include <string>

#include "cli/print_options.h"

namespace varnello {

// `varnello print`: one label file in N copies, or a merge, sent through the
// same printing core as the screen. Every record of a merge is checked before
// the first byte goes out. Problems, a printer fault (with how many labels
// went out and the command that goes on) and progress on a terminal go to
// standard error. `words` is the command as it was run, from the program's
// name, for that resume line. Returns the exit status.
int runPrintCommand(const PrintOptions& options, std::span<const std::string> words);

}  // namespace varnello
