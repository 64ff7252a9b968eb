#pragma once

#include <string>

namespace varnello {

// What `varnello --list-printers` shows: the lp devices present, then the
// queues of the CUPS server with their state, one a line as the target to
// pass to `--printer` and what it is; the one used without `--printer` ends
// with "[default]". A machine with neither gets one line saying so.
std::string printerListText();

}  // namespace varnello
