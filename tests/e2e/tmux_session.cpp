#include "tests/e2e/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace varnello::e2e {

namespace {

std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs a command without a shell and returns its standard output.
std::string capture(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  std::array<char, 4096> buf{};
  ssize_t n;
  while ((n = read(fds[0], buf.data(), buf.size())) > 0) out.append(buf.data(), n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

std::string hexBytes(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
    out += ' ';
  }
  return out;
}

}  // namespace

TmuxSession::TmuxSession(std::string workdir, std::vector<std::string> args, int cols, int rows)
    : workdir_(std::move(workdir)) {
  static int counter = 0;
  socket_ = "varnello-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  rcFile_ = workdir_ + "/.exit-code";
  std::string command = shellQuote(VARNELLO_BINARY);
  for (const auto& a : args) command += " " + shellQuote(a);
  // The shell around the program keeps the pane open after it ends, so that
  // the terminal's state can be read, and records the exit code.
  std::string wrapper = "cd " + shellQuote(workdir_) + " && " + command + "; echo $? > " +
                        shellQuote(rcFile_) + ".tmp && mv " + shellQuote(rcFile_) + ".tmp " +
                        shellQuote(rcFile_) + "; exec sleep 3600";
  capture({"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-x",
           std::to_string(cols), "-y", std::to_string(rows), "-e", "TERM=xterm-256color", "sh",
           "-c", wrapper});
  capture({"tmux", "-L", socket_, "set-option", "-g", "status", "off"});
}

TmuxSession::~TmuxSession() { capture({"tmux", "-L", socket_, "kill-server"}); }

std::string TmuxSession::tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"tmux", "-L", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return capture(argv);
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args{"send-keys", "-t", "0"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

void TmuxSession::text(const std::string& literal) { tmux({"send-keys", "-t", "0", "-l", literal}); }

void TmuxSession::raw(const std::string& bytes) {
  std::vector<std::string> args{"send-keys", "-t", "0", "-H"};
  std::istringstream hex(hexBytes(bytes));
  std::string b;
  while (hex >> b) args.push_back(b);
  tmux(args);
}

void TmuxSession::click(int row, int col) {
  std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
  raw("\x1b[<0;" + at + "M");
  raw("\x1b[<0;" + at + "m");
}

void TmuxSession::wheel(int row, int col, bool up) {
  raw("\x1b[<" + std::string(up ? "64" : "65") + ";" + std::to_string(col + 1) + ";" +
      std::to_string(row + 1) + "M");
}

void TmuxSession::resize(int cols, int rows) {
  tmux({"resize-window", "-t", "0", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

int TmuxSession::programPid() const {
  std::string shellPid = paneFormat("#{pane_pid}");
  std::string child = capture({"pgrep", "-P", shellPid, "-n"});
  return std::atoi(child.c_str());
}

void TmuxSession::signal(int sig) {
  int pid = programPid();
  if (pid > 0) kill(pid, sig);
}

std::vector<std::string> TmuxSession::screen() const {
  std::istringstream in(tmux({"capture-pane", "-p", "-t", "0"}));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string TmuxSession::screenText() const {
  std::string out;
  for (const auto& l : screen()) out += l + "\n";
  return out;
}

bool TmuxSession::waitFor(const std::function<bool(const std::vector<std::string>&)>& ready,
                          std::chrono::milliseconds timeout) const {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (ready(screen())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds timeout) const {
  return waitFor([&](const std::vector<std::string>&) {
    return screenText().find(text) != std::string::npos;
  }, timeout);
}

void TmuxSession::settle() const {
  std::string last = screenText();
  int same = 0;
  for (int i = 0; i < 100 && same < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::string now = screenText();
    same = now == last ? same + 1 : 0;
    last = now;
  }
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream rc(rcFile_);
    int code;
    if (rc >> code) return code;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

std::string TmuxSession::paneFormat(const std::string& format) const {
  std::string out = tmux({"display-message", "-p", "-t", "0", format});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnello-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace varnello::e2e
