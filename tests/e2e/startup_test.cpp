#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

// a.lbl and B.LBL are label files whatever their case; the hidden file, the
// directory and the FIFO must not be listed, nor the other extension.
void labelDirectory(const TempDir& dir) {
  writeFile(dir.file("a.lbl"), std::string(420, ' '));
  writeFile(dir.file("B.LBL"), "");
  writeFile(dir.file(".H.LBL"), "");
  writeFile(dir.file("notes.txt"), "x");
  std::filesystem::create_directory(dir.file("D.LBL"));
  ASSERT_EQ(mkfifo(dir.file("F.LBL").c_str(), 0600), 0);
  // Old times, so that a read would move the access time even on a
  // relatime mount.
  const timespec old[2] = {{946684800, 0}, {946684800, 0}};
  for (const char* name : {"a.lbl", "B.LBL"}) {
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file(name).c_str(), old, 0), 0);
  }
}

long accessTime(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return st.st_atim.tv_sec;
}

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Checks one row of the layout table against what the screen shows there.
void expectDrawn(const Screen& screen, const LayoutCells& cells, const LayoutRow& layoutRow) {
  SCOPED_TRACE(std::string("control ") + layoutRow.name);
  Rect r = cells.rect(layoutRow.name);
  std::string caption = withoutAmpersand(layoutRow.caption);
  switch (layoutRow.kind) {
    case ControlKind::Label:
      EXPECT_EQ(trimRight(screen.text(r.top, r.left, r.width)),
                trimRight(caption.substr(0, static_cast<std::size_t>(r.width))));
      break;
    case ControlKind::TextBox:
      EXPECT_EQ(shownText(screen, cells, layoutRow.name), trimRight(caption));
      break;
    case ControlKind::OptionButton:
      EXPECT_EQ(screen.text(r.top, r.left, 3), layoutRow.value ? "(•)" : "( )");
      EXPECT_EQ(choiceCaption(screen, cells, layoutRow.name), trimRight(caption));
      break;
    case ControlKind::CheckBox:
      EXPECT_EQ(screen.text(r.top, r.left, 3), "[ ]");
      EXPECT_EQ(choiceCaption(screen, cells, layoutRow.name), trimRight(caption));
      break;
    case ControlKind::CommandButton:
      EXPECT_EQ(buttonCaption(screen, cells, layoutRow.name), caption);
      EXPECT_EQ(screen.at(r.top + r.height - 1, r.left + r.width - 1).ch, "┘");
      break;
    case ControlKind::Frame:
    case ControlKind::PictureBox:
      EXPECT_EQ(screen.at(r.top, r.left).ch, "┌");
      EXPECT_EQ(screen.at(r.top + r.height - 1, r.left + r.width - 1).ch, "┘");
      break;
    case ControlKind::FileListBox:
      EXPECT_EQ(listEntries(screen, cells, layoutRow.name),
                (std::vector<std::string>{"a.lbl", "B.LBL"}));
      break;
  }
}

// The whole first screen against the layout table, and the two presses of
// Exit: the first changes nothing, the second ends the program with code 0
// and gives the terminal back. Nothing in the directory is made or changed.
TEST(EndToEndStartup, MainWindowAtItsCellsThenTheSecondExitEndsTheProgram) {
  ProgramRun run(labelDirectory);
  const auto before = directoryListing(run.dir().path());
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  Screen first = tmux.screen();

  EXPECT_EQ(first.text(0, 0, 1), "┌");
  EXPECT_EQ(first.at(24, 79).ch, "┘");
  EXPECT_TRUE(first.text(0).find(" Varnello ") != std::string::npos) << first.all();
  for (const LayoutRow& layoutRow : run.main().layout()) expectDrawn(first, run.main(), layoutRow);
  EXPECT_TRUE(showsFocus(first, tmux.cursor(), run.main(), "File1")) << first.all();
  EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "1");
  EXPECT_EQ(tmux.paneFormat("#{mouse_any_flag}"), "1");

  EXPECT_EQ(directoryListing(run.dir().path()), before);
  EXPECT_FALSE(std::filesystem::exists(run.dir().file("VRNO.INI")));
  EXPECT_EQ(accessTime(run.dir().file("a.lbl")), 946684800) << "a.lbl was read";
  EXPECT_EQ(accessTime(run.dir().file("B.LBL")), 946684800) << "B.LBL was read";

  // File1, TxtLblName, CmdOk, CmdExit: the focus on Exit, then its first press.
  tmux.keys({"Tab", "Tab", "Tab"});
  ASSERT_TRUE(run.until(
      [&](const Screen& s) { return showsFocus(s, tmux.cursor(), run.main(), "CmdExit"); },
      "the focus on CmdExit"));
  tmux.settle();
  Screen armed = tmux.screen();
  tmux.key("Space");
  tmux.settle();
  EXPECT_EQ(tmux.screen(), armed);
  EXPECT_FALSE(tmux.ended());
  EXPECT_EQ(tmux.bells(), 0);

  tmux.click(run.main().clickCell("CmdExit"));
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.paneFormat("#{mouse_any_flag}"), "0");
  EXPECT_EQ(tmux.paneFormat("#{mouse_sgr_flag}"), "0");
  EXPECT_EQ(tmux.paneFormat("#{cursor_flag}"), "1");
  EXPECT_EQ(directoryListing(run.dir().path()), before);
}

// A press of Cancel is not a press of Exit: Exit counts only while it
// reads "Exit", across Cancel presses.
TEST(EndToEndStartup, CancelIsNotCountedAsAPressOfExit) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  auto printThenCancel = [&] {
    run.click("BtnPrint");
    ASSERT_TRUE(run.until(
        [&](const Screen& s) { return buttonCaption(s, run.main(), "CmdExit") == "Cancel"; },
        "Exit reading Cancel"));
    run.click("CmdExit");
    ASSERT_TRUE(run.until(
        [&](const Screen& s) { return buttonCaption(s, run.main(), "CmdExit") == "Exit"; },
        "Cancel reading Exit again"));
  };
  printThenCancel();
  run.click("CmdExit");  // the first press of Exit
  printThenCancel();
  tmux.settle();
  EXPECT_FALSE(tmux.ended());
  run.click("CmdExit");
  EXPECT_EQ(tmux.waitForExit(), 0);
}

class EndToEndSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndToEndSignal, EndsTheProgramWithTheTerminalRestored) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  const auto before = directoryListing(run.dir().path());
  tmux.signal(GetParam());
  EXPECT_EQ(tmux.waitForExit(), 128 + GetParam()) << "signal " << GetParam();
  EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.paneFormat("#{mouse_any_flag}"), "0");
  EXPECT_EQ(tmux.paneFormat("#{cursor_flag}"), "1");
  EXPECT_EQ(directoryListing(run.dir().path()), before);
}

std::string signalName(const ::testing::TestParamInfo<int>& param) {
  return param.param == SIGTERM ? "SIGTERM" : param.param == SIGHUP ? "SIGHUP" : "SIGINT";
}

INSTANTIATE_TEST_SUITE_P(EndToEndSignals, EndToEndSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT), signalName);

// Too small a terminal asks to be enlarged, ignores what is typed meanwhile,
// and the main window comes as soon as the terminal is 80x24.
TEST(EndToEndStartup, SmallTerminalAsksToBeEnlargedUntilItGrows) {
  ProgramRun run({}, 60, 20);
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilText("enlarge"));
  EXPECT_TRUE(tmux.screen().text(0).find("80x24") != std::string::npos) << tmux.screenText();
  tmux.keys({"M-e", "M-e"});
  tmux.settle();
  EXPECT_FALSE(tmux.ended());

  tmux.resize(80, 25);
  ASSERT_TRUE(run.untilMainWindow());
  Screen grown = tmux.screen();
  EXPECT_FALSE(grown.contains("enlarge")) << grown.all();
  for (const LayoutRow& layoutRow : run.main().layout()) {
    if (layoutRow.kind == ControlKind::CommandButton) {
      EXPECT_EQ(buttonCaption(grown, run.main(), layoutRow.name),
                withoutAmpersand(layoutRow.caption));
    }
  }

  // Smaller again and back: the program is still there, as it was.
  tmux.resize(70, 25);
  ASSERT_TRUE(run.untilText("enlarge"));
  tmux.resize(80, 25);
  ASSERT_TRUE(run.untilMainWindow());
  EXPECT_EQ(tmux.screen().all(), grown.all());
  EXPECT_FALSE(tmux.ended());
}

// On a narrow terminal the request wraps, so that the size wanted stays
// readable down to 20 columns.
TEST(EndToEndStartup, TheRequestToEnlargeWrapsOnANarrowTerminal) {
  ProgramRun run({}, 20, 10);
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilText("80x24")) << "the size wanted, whole on one row";
  EXPECT_TRUE(tmux.screen().contains("(now 20x10)")) << tmux.screenText();
  tmux.resize(79, 24);
  ASSERT_TRUE(run.untilText("(now 79x24)"));
  tmux.resize(80, 23);
  ASSERT_TRUE(run.untilText("(now 80x23)"));
}

// Almost every terminal opens at 80x24: the program is shown there whole but
// for the main window's bottom border, every control at its cell, and the
// message boxes and the other two windows fit as they are.
TEST(EndToEndStartup, An80x24TerminalShowsEverythingButTheLastBorderRow) {
  ProgramRun run(labelDirectory, 80, 24);
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  Screen first = tmux.screen();
  EXPECT_FALSE(first.contains("enlarge")) << first.all();
  EXPECT_EQ(first.at(23, 0).ch, "│");
  EXPECT_EQ(first.at(23, 79).ch, "│");
  for (const LayoutRow& layoutRow : run.main().layout()) expectDrawn(first, run.main(), layoutRow);

  // A message box, where it is at 25 rows.
  run.click("CmdOk");
  const std::string highlight = "Highlight a file name in the box labeled DIR *.LBL";
  ASSERT_TRUE(run.untilMessage(highlight));
  tmux.key("Enter");
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return !s.showsMessage(highlight); }, "the box to close"));

  // The font window (rows 3 to 23) and the help window (rows 1 to 22).
  run.click("BtnFontMenu");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilText("[Printer Fonts]"));
  Screen fonts = tmux.screen();
  EXPECT_EQ(fonts.at(23, 6).ch, "└") << fonts.all();
  EXPECT_EQ(fonts.at(23, 73).ch, "┘") << fonts.all();
  run.clickFont("CmdExitFont");
  ASSERT_TRUE(run.untilMainWindow());
  run.click("BtnHelp");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilText("[Varnello Help]"));
  Screen help = tmux.screen();
  EXPECT_EQ(help.at(22, 3).ch, "╚") << help.all();
  EXPECT_EQ(help.at(22, 75).ch, "╝") << help.all();
  tmux.click(helpWindowCells().clickCell("Command1"));
  ASSERT_TRUE(run.untilMainWindow());

  // Grown to 80x25 the bottom border comes; back at 80x24 it goes again.
  tmux.settle();
  Screen at24 = tmux.screen();
  tmux.resize(80, 25);
  ASSERT_TRUE(run.until([](const Screen& s) { return s.at(24, 79).ch == "┘"; }, "the border"));
  EXPECT_EQ(tmux.screen().text(0, 0, 80), at24.text(0, 0, 80));
  tmux.resize(80, 24);
  ASSERT_TRUE(run.until([&](const Screen& s) { return s.all() == at24.all(); }, "80x24 again"));
  EXPECT_FALSE(tmux.ended());
}

// A terminal without cursor addressing is refused as an unknown one is: one
// line, status 1, nothing of the screen or the mouse taken.
TEST(EndToEndStartup, ADumbTerminalIsRefusedInOneLine) {
  TempDir dir;
  TempDir printerDir;
  TmuxSession::Options options;
  options.env = {"TERM=dumb"};
  TmuxSession tmux(dir.path(), {"--printer", printerDir.file("out.prn")}, 80, 25, options);
  EXPECT_EQ(tmux.waitForExit(), 1);
  EXPECT_TRUE(tmux.waitForText("varnello: the terminal cannot place its cursor (TERM=dumb)"))
      << tmux.screenText();
  EXPECT_EQ(tmux.paneFormat("#{mouse_any_flag}"), "0");
  EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "0");
}

}  // namespace
}  // namespace varnello::e2e
