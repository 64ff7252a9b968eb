/*
 * Clicks through the command options of the main window and checks what each choice leaves behind:
 * the caption of CmdOk, the pending command, which controls are enabled, and the commands that
 * were asked for. The fixture replaces the real commands with entries in `log`, so a test reads
 * the effect of a click from that list. One parameterised suite runs the same two checks over a
 * table of options; the plain tests after it cover start-up, Print and the order of steps within
 * Load.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/mainwin/main_window_fixture.h"
#include "toolkit/forms/geometry.h"

namespace varnello {
namespace {

struct OptionRow {
  const char* option;
  const char* caption;
  // Whether choosing this option while Print is armed sets PendingCommand back to None. Help and
  // Default leave it at Print.
  bool clearsPendingPrint;
};

std::ostream& operator<<(std::ostream& out, const OptionRow& row) { return out << row.option; }

const OptionRow kOptions[] = {
    {"BtnLoad", "&Load", true},          {"BtnSave", "&Save", true},
    {"BtnClear", "&Clear", true},        {"BtnDelete", "&Delete", true},
    {"BtnFontMenu", "&Font Menu", true}, {"BtnHelp", "&Help", false},
    {"BtnDefault", "&Default", false},
};

class CommandOption : public MainWindowTest, public ::testing::WithParamInterface<OptionRow> {
 protected:
  OptionButton& option() { return w.form.get<OptionButton>(GetParam().option); }
};

TEST_P(CommandOption, ChosenByTheUserGivesCmdOkItsCaptionAndRunsNothing) {
  // Load is selected at start-up, so it is chosen again after another option.
  if (&option() == &w.BtnLoad) click(w.BtnSave);
  // Drops whatever the preparing click logged, so that the checks below see the effect of one
  // click.
  log.clear();
  click(option());
  EXPECT_TRUE(option().value());
  EXPECT_EQ(w.CmdOk.caption(), GetParam().caption);
  EXPECT_TRUE(inCommandsState());
  EXPECT_EQ(w.PendingCommand, MainWindow::Armed::None);
  // Load asks for the settings as soon as it is chosen; for the other options in the table the log
  // must stay empty until CmdOk is pressed.
  if (&option() == &w.BtnLoad) {
    EXPECT_EQ(log, Log{"LoadSkipSettingsOnce"});
  } else {
    EXPECT_EQ(log, Log{});
  }
}

TEST_P(CommandOption, ChosenAfterPrintKeepsThePrintStateAndClearsOnlyItsOwnPendingPrint) {
  click(w.BtnPrint);
  // Load, Save, Clear and Delete are disabled now; code may still select them.
  option().setValue(true);
  EXPECT_EQ(w.CmdOk.caption(), GetParam().caption);
  EXPECT_EQ(w.PendingCommand,
            GetParam().clearsPendingPrint ? MainWindow::Armed::None : MainWindow::Armed::Print);
  // Selecting another option changes the caption, but the print frame stays open and Exit still
  // reads Cancel.
  EXPECT_TRUE(inPrintState());
}

INSTANTIATE_TEST_SUITE_P(Each, CommandOption, ::testing::ValuesIn(kOptions));

using CommandOptions = MainWindowTest;

TEST_F(CommandOptions, StartUpHasLoadSelectedWhileCmdOkReadsOk) {
  EXPECT_TRUE(w.BtnLoad.value());
  EXPECT_EQ(w.CmdOk.caption(), "&OK");
  EXPECT_EQ(w.PendingCommand, MainWindow::Armed::None);
  EXPECT_TRUE(inCommandsState());
  EXPECT_EQ(log, Log{});
}

// The log holds no LoadSkipSettingsOnce because Load was selected from the start and never chosen;
// CmdOk goes by the selected option all the same.
TEST_F(CommandOptions, CmdOkRightAfterStartUpRunsLoadWithoutLoadingTheSettings) {
  pressOk();
  EXPECT_EQ(log, Log{"LoadLabel"});
  EXPECT_EQ(w.CmdOk.caption(), "&OK");
}

TEST_F(CommandOptions, ClickOnTheSelectedOptionRaisesNothing) {
  click(w.BtnLoad);
  EXPECT_EQ(log, Log{});
  EXPECT_EQ(w.CmdOk.caption(), "&OK");

  click(w.BtnPrint);
  // Cleared by hand, so that a second click that did raise the option's handler would show by
  // arming Print again.
  w.PendingCommand = MainWindow::Armed::None;
  click(w.BtnPrint);
  EXPECT_EQ(w.PendingCommand, MainWindow::Armed::None);
}

TEST_F(CommandOptions, PrintArmsThePrintState) {
  click(w.BtnPrint);
  EXPECT_EQ(w.CmdOk.caption(), "&Print");
  EXPECT_TRUE(inPrintState());
  EXPECT_EQ(w.PendingCommand, MainWindow::Armed::Print);
  EXPECT_TRUE(w.ChkUcase.usable());
  EXPECT_TRUE(w.TxtHowMany.usable());
  EXPECT_EQ(log, Log{});
}

TEST_F(CommandOptions, LoadSetsItsCaptionBeforeTheSettingsLoadAndClearsThePrintAfterIt) {
  click(w.BtnPrint);
  std::string captionDuringLoad;
  // Starts at None, so finding Print here afterwards also proves that the callback ran.
  MainWindow::Armed pendingDuringLoad = MainWindow::Armed::None;
  w.commands.LoadSkipSettingsOnce = [&] {
    captionDuringLoad = w.CmdOk.caption();
    pendingDuringLoad = w.PendingCommand;
  };
  w.BtnLoad.setValue(true);
  EXPECT_EQ(captionDuringLoad, "&Load");
  EXPECT_EQ(pendingDuringLoad, MainWindow::Armed::Print);
  EXPECT_EQ(w.PendingCommand, MainWindow::Armed::None);
}

TEST_F(CommandOptions, EveryChoiceOfLoadAsksForTheOneTimeSettingsLoad) {
  // The once-per-run guard belongs to the settings; the window asks each time.
  click(w.BtnSave);
  click(w.BtnLoad);
  click(w.BtnDelete);
  click(w.BtnLoad);
  EXPECT_EQ(log, (Log{"LoadSkipSettingsOnce", "LoadSkipSettingsOnce"}));
}

TEST_F(CommandOptions, AClickOnTheWindowItselfDoesNothing) {
  // Makes sure that the cell belongs to no control; otherwise the click would test that control
  // instead.
  ASSERT_EQ(controlAt(w.form, 12, 30), nullptr);
  backend.clickCell(12, 30);
  desktop.run();
  EXPECT_EQ(log, Log{});
  EXPECT_EQ(w.CmdOk.caption(), "&OK");
  EXPECT_TRUE(w.BtnLoad.value());
}

}  // namespace
}  // namespace varnello
