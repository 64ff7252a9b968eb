#pragma once

#include <string>

namespace varnello {

// What `varnello --list-printers` shows: the lp devices present, then the
// queues of the CUPS server with their state, one a line as the target to
// pass to `--printer` and what it is; the one used without `--printer` ends
// with "[default]". A machine with neither gets one line saying so.
std::string printerListText();

// Why `target` is not taken for the file it names: a plain name (no '/' and
// no '.') of no file here that is the name of a queue of the CUPS server, as
// `lp -d NAME` would take it. Empty when it is a file.
std::string queueNamedAsFile(const std::string& target);

// The same targets alone, one a line, as completion offers them; nothing
// when there are none.
std::string printerNamesText();

}  // namespace varnello
