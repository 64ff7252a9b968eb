#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// What every fuzz target shares: a property check that libFuzzer takes for a
// crash, and a private directory for the readers that take a file name.
namespace varnello::fuzz {

// A property that does not hold is a finding: say which, then abort, so that
// libFuzzer keeps the input as a crash artifact.
inline void require(bool holds, std::string_view property) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %.*s\n", static_cast<int>(property.size()),
               property.data());
  std::abort();
}

// A fresh directory under $TMPDIR (tools/fuzz points it at memory), made the
// current one for the whole run, since the file readers take plain names in
// the current directory. Removed at a normal exit.
inline void enterScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/varnello-fuzz-XXXXXX";
  require(::mkdtemp(path.data()) != nullptr, "a scratch directory can be made");
  require(::chdir(path.c_str()) == 0, "the scratch directory can be entered");
  static std::string removeAtExit;
  removeAtExit = path;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(removeAtExit, ignored);
  });
}

// Replaces the file `name` of the current directory with `bytes`.
inline void putFile(const std::string& name, std::string_view bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  require(fd >= 0, "the input file can be made");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    require(n > 0, "the input file can be written");
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// The whole content of the file `name`.
inline std::string fileBytes(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  require(fd >= 0, "the written file can be opened");
  std::string bytes;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
    require(n > 0, "the written file can be read");
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace varnello::fuzz
