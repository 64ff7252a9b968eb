#pragma once

#include <string>

namespace varnello {

// The directory for what a command keeps while it works: $TMPDIR, else /tmp.
std::string spoolDirectory();

// A read-write file in `dir` that no one else can open and that goes when it
// is closed: an unnamed file (O_TMPFILE), or on file systems without them a
// named one, `NAME-XXXXXX`, unlinked at once. -1 with errno set when neither
// can be made.
int openSpoolFile(const std::string& dir, const std::string& name);

}  // namespace varnello
