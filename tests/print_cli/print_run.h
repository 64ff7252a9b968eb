#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace varnello {

// How a run of the built program ended and what it said on standard error.
struct PrintRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string errors;
};

// Runs `varnello ARGS...` in `dir`, with `input` as standard input through a
// pipe (or /dev/null when none) and standard error in a file. `wrap` are words
// put before the program (a shell that sets limits, say). `whileRunning` is
// called with the process id once it runs.
inline PrintRun runVarnello(const std::filesystem::path& dir, const std::vector<std::string>& args,
                            const std::optional<std::string>& input = std::nullopt,
                            const std::vector<std::string>& wrap = {},
                            const std::function<void(pid_t)>& whileRunning = {}) {
  const std::filesystem::path errFile = dir / ".stderr";
  int pipeFds[2] = {-1, -1};
  if (input && ::pipe(pipeFds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    const int in = input ? pipeFds[0] : ::open("/dev/null", O_RDONLY);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || err < 0 || out < 0) ::_exit(121);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (input) ::close(pipeFds[1]);
    std::vector<std::string> words = wrap;
    words.push_back(VARNELLO_BINARY);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(122);
  }
  std::thread feeder;
  if (input) {
    ::close(pipeFds[0]);
    feeder = std::thread([fd = pipeFds[1], &input] {
      std::string_view rest = *input;
      while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      ::close(fd);
    });
  }
  if (whileRunning) whileRunning(pid);
  PrintRun run;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (feeder.joinable()) feeder.join();
  std::ifstream err(errFile);
  std::stringstream text;
  text << err.rdbuf();
  run.errors = text.str();
  return run;
}

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Waits (polling, for at most a minute) until `done` holds.
inline bool eventually(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

}  // namespace varnello
