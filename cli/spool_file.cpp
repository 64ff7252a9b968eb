/*
 * Picks the directory for temporary files and opens nameless ones in it.
 */
#include "cli/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace varnello {

std::string spoolDirectory() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

int openSpoolFile(const std::string& dir, const std::string& name) {
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::string path = dir + "/" + name + "-XXXXXX";
    // mkostemp writes the chosen name into path, which unlink then needs.
    fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(path.c_str());
  }
  return fd;
}

}  // namespace varnello
