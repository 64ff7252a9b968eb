#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

::testing::AssertionResult paneShows(ProgramRun& run, const std::string& format,
                                     const std::string& value) {
  TmuxSession& tmux = run.session();
  return run.until([&](const Screen&) { return tmux.paneFormat(format) == value; },
                   format + " = " + value + " (now " + tmux.paneFormat(format) + ")");
}

// While the program is stopped the shell has the terminal: no mouse
// reporting (a click would type escape codes at the prompt), the normal
// screen, the cursor shown.
void expectTerminalGivenBack(ProgramRun& run) {
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(tmux.waitForStop());
  EXPECT_TRUE(paneShows(run, "#{mouse_any_flag}", "0"));
  EXPECT_TRUE(paneShows(run, "#{alternate_on}", "0"));
  EXPECT_TRUE(paneShows(run, "#{cursor_flag}", "1"));
  tmux.settle();
  EXPECT_EQ(tmux.paneFormat("#{mouse_any_flag}"), "0") << "taken again while stopped";
  EXPECT_FALSE(tmux.ended());
}

::testing::AssertionResult showsText(ProgramRun& run, const std::string& name,
                                     const std::string& text) {
  return run.until(
      [&](const Screen& s) {
        return shownText(s, run.main(), name).find(text) != std::string::npos;
      },
      "\"" + text + "\" in " + name);
}

// Clicks and keys reach the program again (Ctrl+S still no flow control,
// which would freeze the screen), and two presses of Exit end it.
void expectInputWorksAndExit(ProgramRun& run) {
  TmuxSession& tmux = run.session();
  run.click("Text2");
  tmux.key("C-s");
  tmux.text("after");
  EXPECT_TRUE(showsText(run, "Text2", "after"));
  run.click("CmdExit");
  tmux.settle();
  EXPECT_FALSE(tmux.ended());
  run.click("CmdExit");
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(tmux.paneFormat("#{mouse_any_flag}"), "0");
}

struct Suspension {
  const char* name;
  std::function<void(TmuxSession&)> stop;
};

void PrintTo(const Suspension& way, std::ostream* out) { *out << way.name; }

class EndToEndSuspend : public ::testing::TestWithParam<Suspension> {};

// Ctrl+Z at the keyboard and a SIGTSTP from kill stop the program alike; fg
// brings back the screen as it was, typed text included, and mouse
// reporting. Twice, since the first stop must leave the handling in place.
TEST_P(EndToEndSuspend, StopsWithTheTerminalGivenBackAndResumesAsItWas) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  run.click("Text1");
  tmux.text("Kept while stopped");
  ASSERT_TRUE(showsText(run, "Text1", "Kept while stopped"));
  tmux.settle();
  const Screen before = tmux.screen();

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("stop " + std::to_string(round));
    GetParam().stop(tmux);
    expectTerminalGivenBack(run);
    ASSERT_TRUE(tmux.resume());
    EXPECT_TRUE(paneShows(run, "#{mouse_any_flag}", "1"));
    EXPECT_TRUE(paneShows(run, "#{alternate_on}", "1"));
    EXPECT_TRUE(run.until([&](const Screen& s) { return s == before; }, "the screen as before"));
  }
  expectInputWorksAndExit(run);
}

INSTANTIATE_TEST_SUITE_P(
    EndToEndSuspensions, EndToEndSuspend,
    ::testing::Values(Suspension{"CtrlZ", [](TmuxSession& tmux) { tmux.key("C-z"); }},
                      Suspension{"KillTstp", [](TmuxSession& tmux) { tmux.signal(SIGTSTP); }}),
    [](const ::testing::TestParamInfo<Suspension>& way) { return std::string(way.param.name); });

// The terminal resized while the program is stopped (no SIGWINCH reaches a
// stopped background job) is taken at its new size on return.
TEST(EndToEndSuspendResize, ASizeChangedWhileStoppedIsTakenOnReturn) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  run.click("Text1");
  tmux.text("Kept");
  ASSERT_TRUE(showsText(run, "Text1", "Kept"));
  tmux.settle();
  const Screen before = tmux.screen();

  tmux.signal(SIGTSTP);
  expectTerminalGivenBack(run);
  tmux.resize(70, 20);
  ASSERT_TRUE(tmux.resume());
  EXPECT_TRUE(run.untilText("Please enlarge the terminal to 80x24 (now 70x20)"));

  tmux.signal(SIGTSTP);
  expectTerminalGivenBack(run);
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.resume());
  EXPECT_TRUE(run.until([&](const Screen& s) { return s == before; }, "the screen as before"));
  expectInputWorksAndExit(run);
}

}  // namespace
}  // namespace varnello::e2e
