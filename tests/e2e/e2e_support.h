#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/layout_cells.h"
#include "tests/e2e/screen.h"
#include "tests/e2e/tmux_session.h"
#include "tests/e2e/window_reading.h"

namespace varnello::e2e {

// A caption as drawn: without its "&".
std::string withoutAmpersand(const std::string& caption);

// The names, kinds, sizes and times of a directory's entries, to show that a
// run created, changed or removed nothing.
std::vector<std::string> directoryListing(const std::string& dir);

// The process ids whose command line is exactly `argv`: to show that nothing
// of a printer command was left running.
std::vector<std::string> processesRunning(const std::vector<std::string>& argv);

// One run of the program in a fresh directory, with its printer output going
// to a file outside that directory, or to the `--printer` target given.
class ProgramRun {
 public:
  explicit ProgramRun(const std::function<void(const TempDir&)>& prepare = {}, int cols = 80,
                      int rows = 25, const std::string& printer = {},
                      const TmuxSession::Options& options = {});
  // A run with its own command-line arguments (the printer among them) and
  // NAME=VALUE settings added to its environment, of `program` when given.
  ProgramRun(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& program = {});

  TmuxSession& session() { return *session_; }
  const TempDir& dir() const { return dir_; }
  std::string printed() const { return readFile(printerFile_); }
  const LayoutCells& main() const { return main_; }
  const LayoutCells& fonts() const { return fonts_; }

  // Waits until `ready` holds for the screen; the failure shows the screen.
  ::testing::AssertionResult until(const std::function<bool(const Screen&)>& ready,
                                   const std::string& what);
  ::testing::AssertionResult untilText(const std::string& text);
  ::testing::AssertionResult untilMessage(const std::string& text);
  // Waits for the main window to be drawn.
  ::testing::AssertionResult untilMainWindow();

  void click(std::string_view name) { session_->click(main_.clickCell(name)); }
  void clickFont(std::string_view name) { session_->click(fonts_.clickCell(name)); }
  // Clicks a text box, empties it, types `text` and leaves the cursor at
  // its start.
  void replaceText(std::string_view name, const std::string& text);
  // Presses a message box button by a click on it.
  void answer(const std::string& caption);

  std::string textOf(std::string_view name) { return shownText(session_->screen(), main_, name); }

 private:
  TempDir dir_;
  TempDir printerDir_;
  std::string printerFile_;
  LayoutCells main_;
  LayoutCells fonts_;
  std::unique_ptr<TmuxSession> session_;
};

// Steps on the main window shared by the label-file tests. Each fails the
// test (and returns) when the screen does not come to show what it waits for.

// Waits until `name` is listed under DIR *.LBL, clicks it, and waits until it
// stands in the label name box.
void clickEntry(ProgramRun& run, const std::string& name);
// Clicks a command option and waits until CmdOk takes its caption.
void choose(ProgramRun& run, const std::string& option, const std::string& caption);
// Waits until the message box showing `text` has closed.
::testing::AssertionResult boxGone(ProgramRun& run, const std::string& text);

}  // namespace varnello::e2e
