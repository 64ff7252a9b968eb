#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/screen.h"

namespace varnello::e2e {

// A fresh, empty temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The built program running in its own tmux server, in a terminal of the
// given size, in `workdir` as its current directory. Input goes in as keys
// (tmux key names), literal text, or raw bytes (mouse reports); the screen
// comes back as the cells tmux shows. The server's own files (socket, exit
// code, bell log) live in a directory of their own, so `workdir` holds only
// what the program makes.
class TmuxSession {
 public:
  struct Options {
    // NAME=VALUE for the program's environment (TERM=vt100, LANG=C). The
    // program runs in LANG=C.UTF-8 unless told otherwise, with LC_ALL and
    // LC_CTYPE unset.
    std::vector<std::string> env;
    // A command the program is run through (luit and its options).
    std::vector<std::string> launcher;
    // After the program ends, an interactive shell reads the terminal, as
    // the user's shell would.
    bool shellAfter = false;
    // The program file run, when not the built one (a copy elsewhere).
    std::string program;
  };
  TmuxSession(std::string workdir, std::vector<std::string> args, int cols = 80, int rows = 25);
  TmuxSession(std::string workdir, std::vector<std::string> args, int cols, int rows,
              const Options& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names: "Tab", "BTab", "Enter", "Space", "M-e", "Left", ...
  void keys(const std::vector<std::string>& names);
  void key(const std::string& name) { keys({name}); }
  void text(const std::string& literal);
  void raw(const std::string& bytes);
  // Pastes `text` as tmux pastes a buffer: LF sent as CR, and bracketed
  // when the program asked for bracketed paste.
  void paste(const std::string& text);
  // A left click (press and release) on a screen cell, counted from 0, in
  // the SGR encoding the program turns on.
  void click(int row, int col);
  void click(CellPos at) { click(at.row, at.col); }
  void wheel(int row, int col, bool up);
  void resize(int cols, int rows);
  // Sends a signal to the program itself (not to the shell around it).
  void signal(int sig);
  // Whether the program is stopped (Ctrl+Z, SIGTSTP) within the timeout.
  bool waitForStop(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Brings the stopped program back as a shell's fg does: the terminal is
  // handed back to it, then SIGCONT. False if it never stopped.
  bool resume(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  Screen screen() const;
  std::string screenText() const { return screen().all(); }
  // Polls until the screen satisfies `ready`; false on timeout.
  bool waitFor(const std::function<bool(const Screen&)>& ready,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool waitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits for the screen to stop changing; for checks that nothing happens.
  void settle() const;

  struct Cursor {
    int row = 0;
    int col = 0;
    bool visible = false;
  };
  Cursor cursor() const;
  // How many times the program rang the terminal bell (as tmux saw it).
  int bells() const;
  bool waitForBells(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // The program's exit code once it has ended; std::nullopt on timeout.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool ended() const;
  // A tmux format of the pane, e.g. "#{alternate_on}", "#{mouse_any_flag}".
  std::string paneFormat(const std::string& format) const;

 private:
  std::string tmux(const std::vector<std::string>& args) const;
  int programPid() const;

  std::string workdir_;
  TempDir control_;
  std::string socket_;
  std::string rcFile_;
  std::string pidFile_;
  std::string bellLog_;
  std::string resumeFifo_;
  int cols_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Bytes as hex pairs, for messages about files and printer streams.
std::string hexBytes(const std::string& bytes);

}  // namespace varnello::e2e
