/*
 * Drives the program in a terminal session for the end-to-end tests and waits for its screen to
 * show what a test expects. ProgramRun starts the session in its own directory and turns control
 * names into cells to click through the layout tables. The waits of the class and of the free
 * steps all go through until(), which reports the screen on a timeout. Input is sent without
 * waiting for its effect, so a test follows it with a wait before relying on the result.
 */
#include "tests/e2e/e2e_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace varnello::e2e {

// Drops every ampersand, so "&Print" gives "Print" and a doubled one vanishes too.
std::string withoutAmpersand(const std::string& caption) {
  std::string out;
  for (char c : caption) {
    if (c != '&') out += c;
  }
  return out;
}

std::vector<std::string> directoryListing(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Describes a symbolic link itself, not what it points to.
    auto status = entry.symlink_status();
    std::string line = entry.path().filename().string() + " type " +
                       std::to_string(static_cast<int>(status.type()));
    // Other kinds are listed by name and type only, and subdirectories are not entered.
    if (status.type() == fs::file_type::regular) {
      line += " size " + std::to_string(entry.file_size()) + " time " +
              std::to_string(entry.last_write_time().time_since_epoch().count());
    }
    out.push_back(line);
  }
  // directory_iterator promises no order, so sorting is what makes two listings comparable.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> processesRunning(const std::vector<std::string>& argv) {
  std::string wanted;
  // /proc ends each argument with a NUL, so {"sleep", "9"} becomes 8 bytes. `argv` must not be
  // empty: an empty `wanted` would equal the empty read from entries without a command line.
  for (const std::string& arg : argv) wanted += arg + '\0';
  std::vector<std::string> found;
  // With the error code, a /proc that cannot be opened gives an empty result instead of an
  // exception.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    // A process that ends meanwhile makes the read fail: it is not running.
    std::ifstream in(entry.path() / "cmdline");
    std::string line;
    try {
      line.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      continue;
    }
    // The whole command line has to match; a process with one more argument does not count.
    if (line == wanted) found.push_back(entry.path().filename().string());
  }
  return found;
}

ProgramRun::ProgramRun(const std::function<void(const TempDir&)>& prepare, int cols, int rows,
                       const std::string& printer, const TmuxSession::Options& options)
    : printerFile_(printerDir_.file("printer.out")),
      main_(mainWindowCells()),
      fonts_(fontWindowCells()) {
  // Runs before the session starts, so the program finds the prepared files from its first moment.
  if (prepare) prepare(dir_);
  session_ = std::make_unique<TmuxSession>(
      dir_.path(), std::vector<std::string>{"--printer", printer.empty() ? printerFile_ : printer},
      cols, rows, options);
}

ProgramRun::ProgramRun(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::string& program)
    : printerFile_(printerDir_.file("printer.out")),
      main_(mainWindowCells()),
      fonts_(fontWindowCells()) {
  // Here `args` must name the printer: printerFile_ is not passed on, so printed() does not follow
  // this run's output unless the arguments point there.
  TmuxSession::Options options;
  options.env = env;
  options.program = program;
  session_ = std::make_unique<TmuxSession>(dir_.path(), args, 80, 25, options);
}

::testing::AssertionResult ProgramRun::until(const std::function<bool(const Screen&)>& ready,
                                             const std::string& what) {
  if (session_->waitFor(ready)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "timed out waiting for " << what << "; the screen:\n"
                                       << session_->screenText();
}

::testing::AssertionResult ProgramRun::untilText(const std::string& text) {
  return until([&](const Screen& s) { return s.contains(text); }, "\"" + text + "\"");
}

::testing::AssertionResult ProgramRun::untilMessage(const std::string& text) {
  return until([&](const Screen& s) { return s.showsMessage(text); },
               "the message \"" + text + "\"");
}

::testing::AssertionResult ProgramRun::untilMainWindow() {
  return until(
      [&](const Screen& s) {
        // The corner and title alone could appear before the contents, so a filled label name box
        // is required as well.
        return s.text(0, 0, 1) == "┌" && s.contains(" Varnello ") &&
               shownText(s, main_, "TxtLblName") != "";
      },
      "the main window");
}

void ProgramRun::replaceText(std::string_view name, const std::string& text) {
  click(name);
  session_->keys({"End"});
  // Sends 60 backspaces from the end of the text, so anything beyond 60 characters would keep its
  // beginning.
  session_->keys({"-N", "60", "BSpace"});
  if (!text.empty()) session_->text(text);
  // Back to the start, so that a text as wide as the box is shown whole.
  session_->keys({"Home"});
}

void ProgramRun::answer(const std::string& caption) {
  // Looks at the screen once, without waiting, so wait for the message first. The assertion leaves
  // only this function; the calling test runs on.
  auto at = session_->screen().button(caption);
  ASSERT_TRUE(at.has_value()) << "no button " << caption << " on the screen:\n"
                              << session_->screenText();
  session_->click(*at);
}

void clickEntry(ProgramRun& run, const std::string& name) {
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        auto entries = listEntries(s, run.main(), "File1");
        return std::find(entries.begin(), entries.end(), name) != entries.end();
      },
      name + " listed"));
  auto entries = listEntries(run.session().screen(), run.main(), "File1");
  auto it = std::find(entries.begin(), entries.end(), name);
  Rect list = run.main().rect("File1");
  // Entries start one row below the list's top: with top 5, the third entry (index 2) is clicked
  // at row 8.
  run.session().click(list.top + 1 + static_cast<int>(it - entries.begin()), list.left + 2);
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return shownText(s, run.main(), "TxtLblName") == name; },
                name + " in the label name box"));
}

void choose(ProgramRun& run, const std::string& option, const std::string& caption) {
  run.click(option);
  // Returns at once if CmdOk already reads `caption`, so it proves a change only when the caption
  // was different before.
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return buttonCaption(s, run.main(), "CmdOk") == caption; },
                "CmdOk reading " + caption));
}

::testing::AssertionResult boxGone(ProgramRun& run, const std::string& text) {
  // Also holds when the box has not appeared yet, so call it after the message was seen.
  return run.until([&](const Screen& s) { return !s.showsMessage(text); }, "the box to close");
}

}  // namespace varnello::e2e
