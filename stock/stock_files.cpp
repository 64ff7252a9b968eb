#include "stock/stock_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace varnello {

namespace {

// The file's bytes, or why they cannot be had; none where there is no file.
std::optional<std::string> readUserFile(const std::string& path, std::string& why) {
  // A file that cannot even be looked at (no such file, or a directory on
  // the way shut to this user, as another user's $HOME) is none of this
  // user's; one that is there and cannot be read is a fault to tell.
  struct stat there {};
  if (::stat(path.c_str(), &there) != 0) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    why = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  std::string text;
  if (::fstat(fd, &info) != 0) {
    why = "cannot read " + path + ": " + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = "cannot read " + path + ": it is no regular file";
  } else if (static_cast<std::size_t>(info.st_size) > MaxStockFileBytes) {
    why = path + " is larger than " + std::to_string(MaxStockFileBytes >> 20) +
          " MiB; no table of stocks is";
  } else {
    char block[16384];
    for (;;) {
      const ssize_t got = ::read(fd, block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        why = "cannot read " + path + ": " + std::strerror(errno);
        break;
      }
      if (got == 0) break;
      text.append(block, static_cast<std::size_t>(got));
      if (text.size() > MaxStockFileBytes) {
        why = path + " is larger than 1 MiB; no table of stocks is";
        break;
      }
    }
  }
  ::close(fd);
  if (!why.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> userStockFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid and to be ignored.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/varnello/stocks";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/varnello/stocks";
  return std::nullopt;
}

LoadedStocks loadStockTable() {
  LoadedStocks loaded;
  loaded.problems = loaded.table.read(shippedStockTable(), "stocks");
  const std::optional<std::string> path = userStockFile();
  if (!path || !loaded.problems.empty()) return loaded;
  std::string why;
  const std::optional<std::string> text = readUserFile(*path, why);
  if (!why.empty()) {
    loaded.problems.push_back(why);
  } else if (text) {
    loaded.problems = loaded.table.read(*text, *path);
  }
  return loaded;
}

}  // namespace varnello
