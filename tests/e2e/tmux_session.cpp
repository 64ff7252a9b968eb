#include "tests/e2e/tmux_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace varnello::e2e {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(15);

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
  while ((n = read(fds[0], buf.data(), buf.size())) > 0)
    out.append(buf.data(), static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

std::optional<int> readNumber(const std::string& path) {
  std::ifstream in(path);
  int value = 0;
  if (in >> value) return value;
  return std::nullopt;
}

}  // namespace

std::string hexBytes(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

TmuxSession::TmuxSession(std::string workdir, std::vector<std::string> args, int cols, int rows)
    : TmuxSession(std::move(workdir), std::move(args), cols, rows, Options{}) {}

TmuxSession::TmuxSession(std::string workdir, std::vector<std::string> args, int cols, int rows,
                         const Options& options)
    : workdir_(std::move(workdir)), cols_(cols) {
  socket_ = control_.file("tmux.sock");
  rcFile_ = control_.file("exit-code");
  pidFile_ = control_.file("pid");
  bellLog_ = control_.file("bells");
  resumeFifo_ = control_.file("resume");
  std::string config = control_.file("tmux.conf");
  // The status line would take a row from the program; the hook counts bells.
  writeFile(config,
            "set -g status off\n"
            "set -g monitor-bell on\n"
            "set -g bell-action any\n"
            "set -g visual-bell off\n"
            "set-hook -g alert-bell 'run-shell \"echo >> " +
                bellLog_ + "\"'\n");

  if (mkfifo(resumeFifo_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");

  // env execs the program in its turn, so the recorded pid stays its own
  // (unless a launcher stands between).
  std::string program = "exec env -u LC_ALL -u LC_CTYPE LANG=C.UTF-8";
  // Word by word, not `" " + word`, which GCC 12 warns of wrongly at -O3 (-Wrestrict).
  const auto addWord = [&program](const std::string& word) {
    program += ' ';
    program += shellQuote(word);
  };
  for (const auto& e : options.env) addWord(e);
  for (const auto& l : options.launcher) addWord(l);
  addWord(options.program.empty() ? std::string(VARNELLO_BINARY) : options.program);
  for (const auto& a : args) addWord(a);
  // The inner shell records its pid and becomes the program; the outer one
  // records the exit code and keeps the pane open, so that the terminal's
  // state after the end can be read. The outer one has job control, as a
  // login shell would: the program runs as the terminal's foreground job, and
  // when it stops (status 128 + SIGSTOP..SIGTTOU) the shell takes the
  // terminal back and waits for resume() to bring the job back with fg.
  std::string inner = "echo $$ > " + shellQuote(pidFile_) + "; " + program;
  std::string wrapper = "cd " + shellQuote(workdir_) + " && set -m && sh -c " + shellQuote(inner) +
                        "; st=$?; while [ $st -ge 147 ] && [ $st -le 150 ]; do read go < " +
                        shellQuote(resumeFifo_) + "; fg > /dev/null; st=$?; done; echo $st > " +
                        shellQuote(rcFile_ + ".tmp") + " && mv " + shellQuote(rcFile_ + ".tmp") +
                        " " + shellQuote(rcFile_) +
                        (options.shellAfter ? "; exec sh -i" : "; exec sleep 300");
  capture({"tmux", "-S", socket_, "-f", config, "new-session", "-d", "-x", std::to_string(cols),
           "-y", std::to_string(rows), "-e", "TERM=xterm-256color", "sh", "-c", wrapper});
}

// Runs also while a failing test unwinds, where a throw would end the whole
// test program: a failure to end the server is let go.
TmuxSession::~TmuxSession() {
  try {
    capture({"tmux", "-S", socket_, "kill-server"});
  } catch (...) {
  }
}

std::string TmuxSession::tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"tmux", "-S", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return capture(argv);
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args{"send-keys", "-t", "0"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

void TmuxSession::text(const std::string& literal) {
  // "--" so that a text such as "-1" is not taken for an option.
  tmux({"send-keys", "-t", "0", "-l", "--", literal});
}

void TmuxSession::raw(const std::string& bytes) {
  std::vector<std::string> args{"send-keys", "-t", "0", "-H"};
  std::istringstream hex(hexBytes(bytes));
  std::string b;
  while (hex >> b) args.push_back(b);
  tmux(args);
}

void TmuxSession::paste(const std::string& text) {
  tmux({"set-buffer", "-b", "varnello-test", "--", text});
  tmux({"paste-buffer", "-p", "-d", "-b", "varnello-test", "-t", "0"});
}

void TmuxSession::click(int row, int col) {
  std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
  raw("\x1b[<0;" + at + "M" + "\x1b[<0;" + at + "m");
}

void TmuxSession::wheel(int row, int col, bool up) {
  raw("\x1b[<" + std::string(up ? "64" : "65") + ";" + std::to_string(col + 1) + ";" +
      std::to_string(row + 1) + "M");
}

void TmuxSession::resize(int cols, int rows) {
  cols_ = cols;
  tmux({"resize-window", "-t", "0", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

int TmuxSession::programPid() const {
  // The program may not have written its pid yet right after the start.
  for (int i = 0; i < 200; ++i) {
    if (auto pid = readNumber(pidFile_)) return *pid;
    std::this_thread::sleep_for(kPoll);
  }
  throw std::runtime_error("the program's pid never appeared");
}

void TmuxSession::signal(int sig) { ::kill(programPid(), sig); }

bool TmuxSession::waitForStop(std::chrono::milliseconds timeout) const {
  std::string statPath = "/proc/" + std::to_string(programPid()) + "/stat";
  auto end = std::chrono::steady_clock::now() + timeout;
  do {
    // The state letter follows the parenthesised command name.
    std::string stat = readFile(statPath);
    auto close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T')
      return true;
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

bool TmuxSession::resume(std::chrono::milliseconds timeout) {
  // The shell opens the fifo only once it has seen the stop.
  auto end = std::chrono::steady_clock::now() + timeout;
  do {
    int fd = ::open(resumeFifo_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      bool written = ::write(fd, "\n", 1) == 1;
      ::close(fd);
      return written;
    }
    if (errno != ENXIO) return false;
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

Screen TmuxSession::screen() const {
  return Screen::parse(tmux({"capture-pane", "-p", "-e", "-N", "-t", "0"}), cols_);
}

bool TmuxSession::waitFor(const std::function<bool(const Screen&)>& ready,
                          std::chrono::milliseconds timeout) const {
  auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (ready(screen())) return true;
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds timeout) const {
  return waitFor([&](const Screen& s) { return s.contains(text); }, timeout);
}

void TmuxSession::settle() const {
  std::string last = screenText();
  int same = 0;
  for (int i = 0; i < 100 && same < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::string now = screenText();
    same = now == last ? same + 1 : 0;
    last = now;
  }
}

TmuxSession::Cursor TmuxSession::cursor() const {
  std::istringstream in(paneFormat("#{cursor_y} #{cursor_x} #{cursor_flag}"));
  Cursor c;
  int visible = 0;
  in >> c.row >> c.col >> visible;
  c.visible = visible != 0;
  return c;
}

int TmuxSession::bells() const {
  std::ifstream in(bellLog_);
  int count = 0;
  std::string line;
  while (std::getline(in, line)) ++count;
  return count;
}

bool TmuxSession::waitForBells(int count, std::chrono::milliseconds timeout) const {
  auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (bells() >= count) return true;
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (auto code = readNumber(rcFile_)) return code;
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

bool TmuxSession::ended() const { return readNumber(rcFile_).has_value(); }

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
