/*
 * Switches the window between standard and 2 Part labels and checks which controls open, which
 * close and what stays as it was. Choosing 2 Part opens the To part and the skip options, and
 * choosing Standard closes them again, while typed lines, the chosen command and an armed Print
 * are left alone. The last suite covers a skip option that is still selected when Standard
 * disables it.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "tests/mainwin/main_window_fixture.h"

namespace varnello {
namespace {

using LabelType = MainWindowTest;

TEST_F(LabelType, TwoPartOpensTheToPartAndTheSkipOptions) {
  click(w.Btn2Part);
  EXPECT_TRUE(w.PicToInfo.enabled());
  EXPECT_EQ(w.LabelFrom.caption(), "     From:    ");
  EXPECT_EQ(w.LabelTo.caption(), "    To:   ");
  EXPECT_TRUE(w.BtnSkipAfter.enabled());
  EXPECT_TRUE(w.BtnSkipBefore.enabled());
  EXPECT_TRUE(w.BtnDefault.enabled());
  // Each skip option opens its own box.
  EXPECT_FALSE(w.TxtSkipBefore.enabled());
  EXPECT_FALSE(w.TxtSkipAfter.enabled());
  EXPECT_TRUE(w.Text6.canTakeFocus());
}

TEST_F(LabelType, StandardClosesTheToPartAndEverySkipControl) {
  click(w.Btn2Part);
  // As after a skip option was chosen.
  w.TxtSkipBefore.setEnabled(true);
  w.TxtSkipAfter.setEnabled(true);
  click(w.BtnStdLabel);
  EXPECT_EQ(w.LabelFrom.caption(), "Standard Label");
  EXPECT_EQ(w.LabelTo.caption(), "Not Active");
  EXPECT_FALSE(w.PicToInfo.enabled());
  EXPECT_FALSE(w.BtnSkipAfter.enabled());
  EXPECT_FALSE(w.BtnSkipBefore.enabled());
  // Both boxes were opened by hand above, so these two checks can fail; after 2 Part alone the
  // boxes would be disabled anyway.
  EXPECT_FALSE(w.TxtSkipAfter.enabled());
  EXPECT_FALSE(w.TxtSkipBefore.enabled());
  EXPECT_FALSE(w.BtnDefault.enabled());
  EXPECT_FALSE(w.Text6.canTakeFocus());
}

TEST_F(LabelType, DefaultIsEnabledAtStartUpUntilTwoPartThenStandard) {
  EXPECT_TRUE(w.BtnDefault.enabled());
  // Standard is already selected: choosing it raises nothing.
  click(w.BtnStdLabel);
  EXPECT_TRUE(w.BtnDefault.enabled());
  // The start-up captions carry blanks around the words, those set by choosing Standard do not, so
  // finding the blanks shows that the handler did not run.
  EXPECT_EQ(w.LabelFrom.caption(), " Standard Label ");
  EXPECT_EQ(w.LabelTo.caption(), " Not Active   ");

  click(w.Btn2Part);
  click(w.BtnStdLabel);
  EXPECT_FALSE(w.BtnDefault.enabled());
}

TEST_F(LabelType, ChangesNeitherTheLinesNorTheCommandNorAnArmedPrint) {
  typeInto(w.Text1, "12 Oak St.");
  click(w.BtnPrint);
  click(w.Btn2Part);
  typeInto(w.Text6, "Box 7");
  click(w.BtnStdLabel);
  // Typed text goes in front of the blank that the line starts with, hence the blank at the end.
  EXPECT_EQ(w.Text1.text(), "12 Oak St. ");
  EXPECT_EQ(w.Text6.text(), "Box 7 ");
  EXPECT_TRUE(w.BtnPrint.value());
  EXPECT_EQ(w.CmdOk.caption(), "&Print");
  EXPECT_EQ(w.PendingCommand, MainWindow::Armed::Print);
  EXPECT_TRUE(inPrintState());
  // Only the settings are asked for, so that the skip boxes hold them.
  EXPECT_EQ(log, Log{"LoadSkipSettingsOnce"});
}

struct SkipRow {
  const char* option;
  // The log entry expected from CmdOk, spelled as the fixture's recorder for EnterSkipValue writes
  // it.
  const char* command;
};

std::ostream& operator<<(std::ostream& out, const SkipRow& row) { return out << row.option; }

class SkipOptionLeftSelected : public MainWindowTest,
                               public ::testing::WithParamInterface<SkipRow> {};

TEST_P(SkipOptionLeftSelected, StaysSelectedAndDisabledAndCmdOkStillEntersIt) {
  auto& option = w.form.get<OptionButton>(GetParam().option);
  click(w.Btn2Part);
  click(option);
  ASSERT_TRUE(option.value());
  click(w.BtnStdLabel);
  EXPECT_TRUE(option.value());
  EXPECT_FALSE(option.enabled());
  // Set by the fixture's handler for the skip options, in contrast to the "&OK" of start-up; the
  // click on Standard has not touched it.
  EXPECT_EQ(w.CmdOk.caption(), "&Ok");
  // Removes the LoadSkipSettingsOnce that the click on 2 Part logged.
  log.clear();
  pressOk();
  EXPECT_EQ(log, Log{GetParam().command});
}

INSTANTIATE_TEST_SUITE_P(Both, SkipOptionLeftSelected,
                         ::testing::Values(SkipRow{"BtnSkipBefore", "EnterSkipValue:before"},
                                           SkipRow{"BtnSkipAfter", "EnterSkipValue:after"}));

}  // namespace
}  // namespace varnello
