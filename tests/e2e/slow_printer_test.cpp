#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

// A printer that takes 4 KiB every 0.2 s (about 20 KB/s, a fast dot-matrix
// printer's pace): 9999 two-part labels would take about four minutes.
const char* const kSlowReader =
    "while n=$(dd bs=4096 count=1 2>/dev/null | tee -a \"$1\" | wc -c); [ \"$n\" -gt 0 ]; do sleep "
    "0.2; done";

std::string twoPartCopy() {
  const std::string line = std::string(1, ' ') + std::string(39, ' ') + "\r\n";
  std::string copy;
  for (int part = 0; part < 2; ++part) {
    for (int i = 0; i < 5; ++i) copy += line;
    for (int i = 0; i < 4; ++i) copy += " \r\n";
  }
  return copy;
}

class SlowPrinterRun {
 public:
  SlowPrinterRun()
      : script_(printerDir_.file("slow.sh")),
        received_(printerDir_.file("received.prn")),
        main_(mainWindowCells()) {
    writeFile(script_, std::string(kSlowReader) + "\n");
    session_ = std::make_unique<TmuxSession>(
        dir_.path(), std::vector<std::string>{"--printer", "|sh " + script_ + " " + received_});
  }
  TmuxSession& tmux() { return *session_; }
  void click(std::string_view name) { session_->click(main_.clickCell(name)); }
  const LayoutCells& main() const { return main_; }
  std::string received() const { return readFile(received_); }
  // The printer command as the process list shows it.
  std::vector<std::string> command() const { return {"sh", script_, received_}; }

 private:
  TempDir dir_;
  TempDir printerDir_;
  std::string script_;
  std::string received_;
  LayoutCells main_;
  std::unique_ptr<TmuxSession> session_;
};

class EndToEndSlowPrinter : public ::testing::TestWithParam<int> {};

// A long print on a slow printer shows its progress while the printer keeps
// the program waiting, and a signal ends the program in the middle of it:
// the terminal is given back, what was sent stays sent, nothing follows.
TEST_P(EndToEndSlowPrinter, ShowsProgressAndASignalEndsTheLongPrint) {
  SlowPrinterRun run;
  TmuxSession& tmux = run.tmux();
  const LayoutCells& main = run.main();
  ASSERT_TRUE(tmux.waitFor([](const Screen& s) { return s.contains("Label Name"); }));

  // The skip values (3 and 3) come with the first Click of Load.
  run.click("BtnSave");
  run.click("BtnLoad");
  ASSERT_TRUE(
      tmux.waitFor([&](const Screen& s) { return shownText(s, main, "TxtSkipBefore") == "3"; }));
  run.click("Btn2Part");
  run.click("BtnPrint");
  run.click("TxtHowMany");
  tmux.text("9999");
  ASSERT_TRUE(
      tmux.waitFor([&](const Screen& s) { return shownText(s, main, "TxtHowMany") == "9999"; }));
  run.click("CmdOk");

  // Within seconds, while most of the job is still to go.
  ASSERT_TRUE(tmux.waitFor([](const Screen& s) { return s.contains("Printing copy"); },
                           std::chrono::seconds(5)))
      << tmux.screenText();
  EXPECT_TRUE(tmux.screen().contains("of 9999")) << tmux.screenText();

  tmux.signal(GetParam());
  EXPECT_EQ(tmux.waitForExit(std::chrono::seconds(5)), 128 + GetParam()) << "signal " << GetParam();
  EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.paneFormat("#{mouse_any_flag}"), "0");
  EXPECT_EQ(tmux.paneFormat("#{cursor_flag}"), "1");

  // What the printer took is the start of the job, far from the whole of it.
  std::string expected = "\x1b\x6c\x0a";
  const std::string copy = twoPartCopy();
  // Nothing of the printer command is left to print on after the end.
  EXPECT_EQ(processesRunning(run.command()), std::vector<std::string>{});
  const std::string got = run.received();
  while (expected.size() < got.size() + copy.size()) expected += copy;
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), 9999u * copy.size() / 10);
  EXPECT_EQ(got, expected.substr(0, got.size()));
}

std::string signalName(const ::testing::TestParamInfo<int>& param) {
  return param.param == SIGTERM ? "SIGTERM" : param.param == SIGHUP ? "SIGHUP" : "SIGINT";
}

INSTANTIATE_TEST_SUITE_P(EndToEndSlowPrinters, EndToEndSlowPrinter,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT), signalName);

}  // namespace
}  // namespace varnello::e2e
