#include <gtest/gtest.h>

#include <csignal>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

// Ctrl+\ is the terminal's quit key and sends SIGQUIT to the program (sent
// here to the program alone, since the shell around it would go too): like
// Ctrl+C it must end the program with the terminal given back, not leave a
// core and a dead screen.
TEST(EndToEndQuitKey, CtrlBackslashEndsTheProgramWithTheTerminalRestored) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  const auto before = directoryListing(run.dir().path());
  tmux.signal(SIGQUIT);
  EXPECT_EQ(tmux.waitForExit(), 128 + SIGQUIT);
  EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.paneFormat("#{mouse_any_flag}"), "0");
  EXPECT_EQ(tmux.paneFormat("#{cursor_flag}"), "1");
  EXPECT_EQ(directoryListing(run.dir().path()), before);
}

}  // namespace
}  // namespace varnello::e2e
