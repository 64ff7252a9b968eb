#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

// During a long print the program reads no input, so what the user types
// waits in the terminal. When the program ends, none of it may reach the
// shell that reads the terminal next: a command typed then would run.
struct Ending {
  const char* what;
  std::function<void(TmuxSession&)> end;
  int status;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.what; }

class EndToEndTypedAhead : public ::testing::TestWithParam<Ending> {};

TEST_P(EndToEndTypedAhead, NothingTypedDuringAPrintReachesTheShell) {
  TempDir dir;
  TempDir printerDir;
  // A printer that takes nothing for a long while: the print waits on it.
  std::string printer = "|sleep 60; cat > " + printerDir.file("received.prn");
  TmuxSession::Options options;
  options.shellAfter = true;
  TmuxSession tmux(dir.path(), {"--printer", printer}, 80, 25, options);
  const LayoutCells main = mainWindowCells();
  ASSERT_TRUE(tmux.waitFor([](const Screen& s) { return s.contains("Label Name"); }));
  tmux.click(main.clickCell("BtnPrint"));
  tmux.click(main.clickCell("TxtHowMany"));
  tmux.text("9999");
  ASSERT_TRUE(
      tmux.waitFor([&](const Screen& s) { return shownText(s, main, "TxtHowMany") == "9999"; }));
  tmux.click(main.clickCell("CmdOk"));
  ASSERT_TRUE(tmux.waitFor([](const Screen& s) { return s.contains("Printing copy"); }))
      << tmux.screenText();

  // Keys, a click (a mouse report) and a command line, all left unread.
  tmux.keys({"Tab", "Down"});
  tmux.click(main.clickCell("CmdExit"));
  tmux.text("touch PWNED");
  tmux.key("Enter");
  tmux.click(main.clickCell("BtnSave"));
  tmux.text("touch PWNED2");
  tmux.key("Enter");

  GetParam().end(tmux);
  EXPECT_EQ(tmux.waitForExit(), GetParam().status);

  // The shell runs what comes next; had it read the keys above, their
  // command and the tail of a mouse report would come before it.
  tmux.text("echo done-$((6 * 7))");
  tmux.key("Enter");
  ASSERT_TRUE(tmux.waitForText("done-42")) << tmux.screenText();
  const std::string shown = tmux.screenText();
  EXPECT_EQ(shown.find("touch"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("[<0;"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("0;"), std::string::npos) << shown;
  EXPECT_FALSE(std::filesystem::exists(dir.file("PWNED")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("PWNED2")));
}

const Ending kEndings[] = {
    {"CtrlC", [](TmuxSession& session) { session.key("C-c"); }, 128 + SIGINT},
    {"SIGTERM", [](TmuxSession& session) { session.signal(SIGTERM); }, 128 + SIGTERM},
    {"SIGHUP", [](TmuxSession& session) { session.signal(SIGHUP); }, 128 + SIGHUP},
};

std::string endingName(const ::testing::TestParamInfo<Ending>& param) { return param.param.what; }

INSTANTIATE_TEST_SUITE_P(EndToEndTypedAheads, EndToEndTypedAhead, ::testing::ValuesIn(kEndings),
                         endingName);

}  // namespace
}  // namespace varnello::e2e
