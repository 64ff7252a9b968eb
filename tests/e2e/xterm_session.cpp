/*
 * Brings up an X server, an xterm on it and the program inside, then sends keys through xdotool
 * and polls two files, the terminal record and the exit code. The constructor's steps must keep
 * their order: the server yields the display number, the display lets xterm start, and xterm's
 * process id finds its window. A step that finds its result missing puts the reason in failure_
 * and returns early; the destructor then stops what had been started.
 */
#include "tests/e2e/xterm_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace varnello::e2e {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);

// Makes one shell word of any string: a single quote inside closes the quoting, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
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

// The pointers lead into the strings of `words`, which must outlive the result and stay unchanged;
// execvp needs the null at the end.
std::vector<char*> argvOf(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Starts a program with DISPLAY set (when given); its output goes nowhere.
pid_t start(const std::vector<std::string>& words, const std::string& display, int keepFd = -1) {
  const pid_t pid = ::fork();
  // The parent leaves here with the child's id, or -1 when fork failed, which stop() passes over.
  if (pid != 0) return pid;
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(null, 1);
  ::dup2(null, 2);
  // Descriptor 3 is the number named after -displayfd on Xvfb's command line, so the two must
  // change together.
  if (keepFd >= 0) ::dup2(keepFd, 3);
  if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
  std::vector<char*> argv = argvOf(words);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// Returns what the program wrote to its standard output, and empty text when there is no pipe or
// the program could not be executed; its exit status is not reported.
std::string run(const std::vector<std::string>& words, const std::string& display) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    ::setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> argv = argvOf(words);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  std::array<char, 4096> buffer{};
  ssize_t n;
  // Reads to the end before waiting: a child that fills the pipe would otherwise block in its
  // write while the parent waits for it.
  while ((n = ::read(fds[0], buffer.data(), buffer.size())) > 0)
    out.append(buffer.data(), static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

// Gives nothing while the file is missing or holds no number, so a caller can poll it.
std::optional<int> readNumber(const std::string& path) {
  std::ifstream in(path);
  int value = 0;
  if (in >> value) return value;
  return std::nullopt;
}

}  // namespace

XtermSession::XtermSession(std::string workdir, std::vector<std::string> args)
    : log_(control_.file("output.log")), exitFile_(control_.file("exit-code")) {
  // Xvfb picks a free display number and writes it to the descriptor given.
  int fds[2];
  if (::pipe(fds) != 0) {
    failure_ = "no pipe";
    return;
  }
  xvfb_ = start({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, "",
                fds[1]);
  ::close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  // Empty after ten seconds without an answer, or when the pipe closed first, as it does if Xvfb
  // could not be executed.
  if (number.empty()) {
    failure_ = "Xvfb did not start";
    return;
  }
  // Inserted, as GCC 12 warns of `":" + string` wrongly at -O3 (-Wrestrict).
  display_ = number;
  display_.insert(display_.begin(), ':');

  // The program runs under script(1), so that its output is recorded; the
  // shell around records its exit code.
  std::string command = shellQuote(VARNELLO_BINARY);
  for (const auto& a : args) {
    command += ' ';
    command += shellQuote(a);
  }
  // The exit code goes to a .tmp file that is then renamed, so waitForExit() never reads a file
  // half written. The sleep keeps the xterm open for a while after the program has ended.
  std::string inner = "cd ";
  for (const std::string& part :
       {shellQuote(workdir), std::string(" && script -qfec "), shellQuote(command),
        std::string(" "), shellQuote(log_), std::string("; echo $? > "),
        shellQuote(exitFile_ + ".tmp"), std::string(" && mv "), shellQuote(exitFile_ + ".tmp"),
        std::string(" "), shellQuote(exitFile_), std::string("; exec sleep 300")})
    inner += part;
  xterm_ = start({"xterm", "-geometry", "80x25", "-e", "sh", "-c", inner}, display_);
  window_ = run({"xdotool", "search", "--sync", "--pid", std::to_string(xterm_)}, display_);
  // The search prints one window id a line; the first is kept, without its newline, to be passed
  // on as an argument.
  if (const auto end = window_.find('\n'); end != std::string::npos) window_.resize(end);
  if (window_.empty()) {
    failure_ = "no xterm window on " + display_;
    return;
  }
  xdotool({"windowfocus", "--sync", window_});
}

XtermSession::~XtermSession() {
  // xterm goes before the server it draws on, and each is waited for, so neither is left as a
  // zombie.
  stop(xterm_);
  stop(xvfb_);
}

std::string XtermSession::xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> words{"xdotool"};
  words.insert(words.end(), args.begin(), args.end());
  return run(words, display_);
}

// Searches the whole record again at every poll, so text written before the call counts too. The
// output is looked at once even with a timeout of zero.
bool XtermSession::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (output().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

void XtermSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args{"key", "--delay", "30"};
  args.insert(args.end(), names.begin(), names.end());
  xdotool(args);
}

void XtermSession::type(const std::string& utf8) { xdotool({"type", "--delay", "30", utf8}); }

std::optional<int> XtermSession::waitForExit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (auto code = readNumber(exitFile_)) return code;
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

}  // namespace varnello::e2e
