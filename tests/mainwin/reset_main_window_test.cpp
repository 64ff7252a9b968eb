/*
 * Tests ResetMainWindow, called directly or through a click of CmdExit in the print state. The
 * reset selects Load first, whose Click calls LoadSkipSettingsOnce while the print state is still
 * in place. It then empties the count, clears the two print boxes, and only afterwards gives
 * CmdExit its caption back. The log holds the commands called, and some tests swap in handlers
 * that look at the window in mid-reset.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/mainwin/main_window_fixture.h"

namespace varnello {
namespace {

using ResetMainWindow = MainWindowTest;

TEST_F(ResetMainWindow, CancelWithBothPrintOptionsOnTurnsBothOff) {
  click(w.BtnPrint);
  click(w.ChkUcase);
  click(w.ChkNoPunc);
  typeInto(w.TxtHowMany, "25");
  ASSERT_TRUE(w.UpperCaseFlag);
  ASSERT_TRUE(w.NoPunctuationFlag);

  click(w.CmdExit);
  EXPECT_EQ(w.ChkUcase.value(), 0);
  EXPECT_EQ(w.ChkNoPunc.value(), 0);
  // The flags go off through the boxes: clearing a ticked box raises its Click, which turns the
  // flag over from true to false.
  EXPECT_FALSE(w.UpperCaseFlag);
  EXPECT_FALSE(w.NoPunctuationFlag);
  EXPECT_EQ(w.TxtHowMany.text(), "");
  EXPECT_TRUE(w.BtnLoad.value());
  EXPECT_EQ(w.CmdOk.caption(), "&Load");
  EXPECT_EQ(w.PendingCommand, MainWindow::Armed::None);
  EXPECT_TRUE(inCommandsState());
  EXPECT_EQ(log, Log{"LoadSkipSettingsOnce"});
}

TEST_F(ResetMainWindow, ABoxThatWasClearRaisesNothing) {
  click(w.BtnPrint);
  click(w.ChkUcase);
  w.ResetMainWindow();
  EXPECT_FALSE(w.UpperCaseFlag);
  // Never ticked, so not toggled by the reset either: still off.
  EXPECT_FALSE(w.NoPunctuationFlag);
}

TEST_F(ResetMainWindow, LoadsClickRunsBeforeTheRestOfTheReset) {
  click(w.BtnPrint);
  typeInto(w.TxtHowMany, "25");
  // Both bools start at the opposite of what is expected, so a command that never ran fails the
  // test.
  bool saveEnabled = true;
  bool framePrintEnabled = false;
  std::string howMany;
  std::string exitCaption;
  std::string okCaption;
  w.commands.LoadSkipSettingsOnce = [&] {
    saveEnabled = w.BtnSave.enabled();
    framePrintEnabled = w.FramePrint.enabled();
    howMany = w.TxtHowMany.text();
    exitCaption = w.CmdExit.caption();
    okCaption = w.CmdOk.caption();
  };
  w.ResetMainWindow();
  EXPECT_FALSE(saveEnabled);
  EXPECT_TRUE(framePrintEnabled);
  EXPECT_EQ(howMany, "25");
  EXPECT_EQ(exitCaption, "&Cancel");
  EXPECT_EQ(okCaption, "&Load");
}

TEST_F(ResetMainWindow, ClearsTheUpperCaseBoxBeforeTheOtherAndBeforeExitComesBack) {
  click(w.BtnPrint);
  click(w.ChkUcase);
  click(w.ChkNoPunc);
  typeInto(w.TxtHowMany, "25");
  // The real handlers are kept and called from the wrappers, so the flags still turn over while
  // the order is logged.
  auto upper = w.ChkUcase.onClick;
  auto noPunc = w.ChkNoPunc.onClick;
  w.ChkUcase.onClick = [&] {
    log.push_back("ChkUcase:" + w.TxtHowMany.text() + ":" + w.CmdExit.caption());
    upper();
  };
  w.ChkNoPunc.onClick = [&] {
    log.push_back("ChkNoPunc:" + w.TxtHowMany.text() + ":" + w.CmdExit.caption());
    noPunc();
  };
  log.clear();
  w.ResetMainWindow();
  // The nothing between the colons is the count: 25 before the reset, already emptied when the
  // first box is cleared.
  EXPECT_EQ(log, (Log{"LoadSkipSettingsOnce", "ChkUcase::&Cancel", "ChkNoPunc::&Cancel"}));
}

TEST_F(ResetMainWindow, WithLoadAlreadySelectedItsClickDoesNotRun) {
  w.ResetMainWindow();
  // Load is selected from start-up, so selecting it again changes nothing and raises no Click.
  EXPECT_EQ(log, Log{});
  EXPECT_EQ(w.CmdOk.caption(), "&Load");
  EXPECT_TRUE(inCommandsState());
}

TEST_F(ResetMainWindow, LeavesTheLabelTypeTheLinesTheNameAndTheSkipValuesAlone) {
  click(w.Btn2Part);
  click(w.BtnSkipBefore);
  w.TxtSkipBefore.setEnabled(true);
  w.TxtSkipBefore.setText("4");
  w.TxtSkipAfter.setEnabled(true);
  w.TxtSkipAfter.setText("5");
  w.Text1.setText("Line one");
  w.Text10.setText("Line ten");
  w.TxtLblName.setText("HOME.LBL");
  click(w.BtnPrint);

  w.ResetMainWindow();
  EXPECT_TRUE(w.Btn2Part.value());
  EXPECT_TRUE(w.PicToInfo.enabled());
  EXPECT_EQ(w.LabelFrom.caption(), "     From:    ");
  EXPECT_EQ(w.LabelTo.caption(), "    To:   ");
  EXPECT_TRUE(w.BtnSkipBefore.enabled());
  EXPECT_TRUE(w.BtnSkipAfter.enabled());
  EXPECT_TRUE(w.BtnDefault.enabled());
  // The reset disables both boxes, enabled by hand above, without touching their text.
  EXPECT_FALSE(w.TxtSkipBefore.enabled());
  EXPECT_FALSE(w.TxtSkipAfter.enabled());
  EXPECT_EQ(w.TxtSkipBefore.text(), "4");
  EXPECT_EQ(w.TxtSkipAfter.text(), "5");
  EXPECT_EQ(w.Text1.text(), "Line one");
  EXPECT_EQ(w.Text10.text(), "Line ten");
  EXPECT_EQ(w.TxtLblName.text(), "HOME.LBL");
  EXPECT_TRUE(inCommandsState());
}

TEST_F(ResetMainWindow, CancelAfterFontMenuAndHelpStillEndsThePrintState) {
  click(w.BtnPrint);
  click(w.BtnHelp);
  click(w.CmdExit);
  EXPECT_TRUE(inCommandsState());
  EXPECT_TRUE(w.BtnLoad.value());
  EXPECT_EQ(w.PendingCommand, MainWindow::Armed::None);
  // Nothing re-arms the print at the next press.
  log.clear();
  // With no command pending, CmdOk carries out the selected option, Load.
  pressOk();
  EXPECT_EQ(log, Log{"LoadLabel"});
  EXPECT_TRUE(inCommandsState());
}

}  // namespace
}  // namespace varnello
