#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace varnello {

// A file of /proc, "" when the process has gone meanwhile (reading it then
// fails with ESRCH).
inline std::string procFile(const std::filesystem::path& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return n < 0 ? std::string() : text;
}

// The processes /proc lists whose parent or process group is the one given,
// zombies included (each as "PID STATE NAME"), so that a test can show that
// nothing of a command was left behind.
inline std::vector<std::string> processesWith(pid_t parentOrGroup, bool byGroup) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = procFile(entry.path() / "stat");
    // pid (comm) state ppid pgrp ...; comm may hold spaces and parentheses.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    pid_t pgrp = 0;
    if (!(rest >> state >> parent >> pgrp)) continue;
    if ((byGroup ? pgrp : parent) != parentOrGroup) continue;
    const auto open = stat.find('(');
    found.push_back(name + " " + state + " " + stat.substr(open + 1, close - open - 1));
  }
  return found;
}

inline std::vector<std::string> processesOfGroup(pid_t group) { return processesWith(group, true); }
inline std::vector<std::string> childrenOf(pid_t parent) { return processesWith(parent, false); }

}  // namespace varnello
