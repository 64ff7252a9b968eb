#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace varnello::e2e {

// The built program in a real xterm, with the resources xterm has by
// default, on an X display of its own (Xvfb, on the first free display
// number, no network). Keys go in as X key events (xdotool), so the program
// gets what xterm makes of them; what it writes to the terminal is recorded
// (script(1) stands between), which is how the test knows it is ready.
class XtermSession {
 public:
  XtermSession(std::string workdir, std::vector<std::string> args);
  ~XtermSession();
  XtermSession(const XtermSession&) = delete;
  XtermSession& operator=(const XtermSession&) = delete;

  // Whether X, xterm and the program came up, with why not.
  const std::string& failure() const { return failure_; }
  // Everything the program wrote to the terminal so far.
  std::string output() const { return readFile(log_); }
  // Waits until the output holds `text`.
  bool waitForOutput(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // xdotool key names ("alt+e", "Tab", "Down"), pressed one after another.
  void keys(const std::vector<std::string>& names);
  // Text typed as X key events, non-ASCII letters too.
  void type(const std::string& utf8);
  // The program's exit code once it has ended.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::string xdotool(const std::vector<std::string>& args) const;

  TempDir control_;
  std::string log_;
  std::string exitFile_;
  std::string display_;
  std::string window_;
  std::string failure_;
  pid_t xvfb_ = -1;
  pid_t xterm_ = -1;
};

}  // namespace varnello::e2e
