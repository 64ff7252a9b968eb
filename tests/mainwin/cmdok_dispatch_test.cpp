/*
 * Checks what a press of the OK button runs for each selected option, and which option, caption
 * and state the window has afterwards. The fixture's commands write their names and arguments to a
 * shared log, so a test sets the window up, presses and compares the log. The table-driven tests
 * clear that log before the press, while the single tests mostly compare all that was logged since
 * they began.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/mainwin/main_window_fixture.h"

namespace varnello {
namespace {

// The log entry a refused count leaves: the kind of entry, the box's title and its text, joined by
// colons.
const char* const kCountMessage = "MessageBox:ERROR:Enter A Number to print Up To 9999.";

// Declared ahead because the row's function takes the test by reference, while the test class
// needs the row type as its parameter.
class CmdOkRuns;

// One option: the steps that select it, and the log expected from the press alone.
struct DispatchRow {
  const char* name;
  std::function<void(CmdOkRuns&)> choose;
  Log expected;
};

// Lets GoogleTest print a failing row by its name.
std::ostream& operator<<(std::ostream& out, const DispatchRow& row) { return out << row.name; }

class CmdOkRuns : public MainWindowTest, public ::testing::WithParamInterface<DispatchRow> {
 public:
  // The fixture's helpers, for the table's set-up steps.
  using MainWindowTest::click;
  using MainWindowTest::typeInto;
  // The table's lambdas are not members of the test, so they reach the window through this.
  MainWindow& window() { return w; }
};

TEST_P(CmdOkRuns, TheCommandOfTheSelectedOption) {
  GetParam().choose(*this);
  // Selecting can log as well: 2 Part asks for the skip settings. Cleared here, the log holds just
  // what the press did.
  log.clear();
  pressOk();
  EXPECT_EQ(log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    EachOption, CmdOkRuns,
    ::testing::Values(DispatchRow{"Load",
                                  [](CmdOkRuns& test) {
                                    // By way of Save, so that the click on Load changes the
                                    // selection whatever was selected before.
                                    test.click(test.window().BtnSave);
                                    test.click(test.window().BtnLoad);
                                  },
                                  {"LoadLabel"}},
                      DispatchRow{"Save",
                                  [](CmdOkRuns& test) { test.click(test.window().BtnSave); },
                                  {"SaveLabel"}},
                      // Clear selects Load again; Load's test comes first, so it does not run.
                      DispatchRow{"Clear",
                                  [](CmdOkRuns& test) { test.click(test.window().BtnClear); },
                                  {"ClearLabel", "LoadSkipSettingsOnce"}},
                      DispatchRow{"Delete",
                                  [](CmdOkRuns& test) {
                                    // Emptied first, so that what is typed makes up the whole
                                    // name.
                                    test.window().TxtLblName.setText("");
                                    test.typeInto(test.window().TxtLblName, "OLD.LBL");
                                    test.click(test.window().BtnDelete);
                                  },
                                  {"DeleteLabel:OLD.LBL"}},
                      DispatchRow{"Print standard",
                                  [](CmdOkRuns& test) {
                                    test.click(test.window().BtnPrint);
                                    test.typeInto(test.window().TxtHowMany, "3");
                                  },
                                  {"PrintStandardLabels:3"}},
                      DispatchRow{"Print two-part",
                                  [](CmdOkRuns& test) {
                                    // The same Print option and count as in the row above; having
                                    // 2 Part selected is what turns the command into the two-part
                                    // print.
                                    test.click(test.window().Btn2Part);
                                    test.click(test.window().BtnPrint);
                                    test.typeInto(test.window().TxtHowMany, "3");
                                  },
                                  {"PrintTwoPartLabels:3"}},
                      DispatchRow{"Font Menu",
                                  [](CmdOkRuns& test) { test.click(test.window().BtnFontMenu); },
                                  {"ShowFontWindow"}},
                      DispatchRow{"Help",
                                  [](CmdOkRuns& test) { test.click(test.window().BtnHelp); },
                                  {"ShowHelpWindow"}},
                      DispatchRow{"Skip Before",
                                  [](CmdOkRuns& test) {
                                    test.click(test.window().Btn2Part);
                                    test.click(test.window().BtnSkipBefore);
                                  },
                                  {"EnterSkipValue:before"}},
                      DispatchRow{"Skip After",
                                  [](CmdOkRuns& test) {
                                    test.click(test.window().Btn2Part);
                                    test.click(test.window().BtnSkipAfter);
                                  },
                                  {"EnterSkipValue:after"}},
                      DispatchRow{"Default",
                                  [](CmdOkRuns& test) { test.click(test.window().BtnDefault); },
                                  {"DefaultSkipSettings"}}));

using CmdOk = MainWindowTest;

// The print stays pending while Help runs, and the end of the press selects Print again, so the
// user comes back to the print that was being set up.
TEST_F(CmdOk, PrintThenHelpShowsHelpAndComesBackInThePrintState) {
  click(w.BtnPrint);
  click(w.BtnHelp);
  EXPECT_EQ(w.CmdOk.caption(), "&Help");
  pressOk();
  EXPECT_EQ(log, Log{"ShowHelpWindow"});
  EXPECT_TRUE(help.visible());
  EXPECT_FALSE(w.form.visible());
  // Re-armed while the window is hidden.
  EXPECT_TRUE(w.BtnPrint.value());
  backFromHelp();
  EXPECT_TRUE(w.BtnPrint.value());
  EXPECT_EQ(w.CmdOk.caption(), "&Print");
  EXPECT_EQ(w.PendingCommand, MainWindow::Armed::Print);
  EXPECT_TRUE(inPrintState());
}

// Unlike Help, Font Menu drops the pending print: its own option stays selected, though the window
// remains in the print state.
TEST_F(CmdOk, PrintThenFontMenuLeavesFontMenuSelectedInThePrintState) {
  click(w.BtnPrint);
  click(w.BtnFontMenu);
  pressOk();
  EXPECT_EQ(log, Log{"ShowFontWindow"});
  EXPECT_TRUE(fonts.visible());
  backFromFonts();
  EXPECT_TRUE(w.BtnFontMenu.value());
  EXPECT_EQ(w.CmdOk.caption(), "&Font Menu");
  EXPECT_EQ(w.PendingCommand, MainWindow::Armed::None);
  EXPECT_TRUE(inPrintState());

  // In the print state Exit leads back to the commands state, with Load selected.
  click(w.CmdExit);
  EXPECT_TRUE(inCommandsState());
  EXPECT_TRUE(w.BtnLoad.value());
  EXPECT_EQ(w.CmdOk.caption(), "&Load");
}

TEST_F(CmdOk, PrintThenDefaultRunsDefaultAndRearmsThePrint) {
  click(w.BtnPrint);
  click(w.BtnDefault);
  pressOk();
  EXPECT_EQ(log, Log{"DefaultSkipSettings"});
  EXPECT_TRUE(w.BtnPrint.value());
  EXPECT_EQ(w.CmdOk.caption(), "&Print");
  EXPECT_TRUE(inPrintState());
}

// The log is not cleared here, so it spans three moments: the click on 2 Part, the skip value
// asked for by the press, and the reset after the refusal, which asks for the settings again.
TEST_F(CmdOk, PrintThenARefusedSkipValueEndsInTheCommandsStateWithLoadArmed) {
  click(w.Btn2Part);
  click(w.BtnPrint);
  click(w.BtnSkipBefore);
  // Set before the press, as the value is asked for and refused within it.
  refuseSkipValue = true;
  pressOk();
  // The reset clears the armed print, so the last step selects nothing, and
  // no later test finds a selected option. 2 Part asked for the settings
  // first.
  EXPECT_EQ(log, (Log{"LoadSkipSettingsOnce", "EnterSkipValue:before", "LoadSkipSettingsOnce"}));
  EXPECT_TRUE(w.BtnLoad.value());
  EXPECT_FALSE(w.BtnPrint.value());
  EXPECT_EQ(w.CmdOk.caption(), "&Load");
  EXPECT_TRUE(inCommandsState());
}

// The second press follows with nothing selected or typed in between, so the option and the count
// must both outlast a print.
TEST_F(CmdOk, AfterAPrintTheWindowStaysReadyForMoreCopies) {
  click(w.BtnPrint);
  typeInto(w.TxtHowMany, "2");
  pressOk();
  pressOk();
  EXPECT_EQ(log, (Log{"PrintStandardLabels:2", "PrintStandardLabels:2"}));
  EXPECT_TRUE(inPrintState());
  EXPECT_EQ(w.TxtHowMany.text(), "2");
}

// Covers empty and blank text, letters, values below 1 and values above 9999, such as 1E4, which
// is 10000. 0.4 and 0.5 both round to 0. 00012 is refused although its value is 12, so the value
// alone does not decide.
TEST_F(CmdOk, RefusedCountsGiveTheMessageAndLeaveTextAndPrintState) {
  click(w.BtnPrint);
  for (const char* text :
       {"", "0", "-1", "0.4", "ab", "1E4", "12345", "00012", "0.5", "    ", "99999"}) {
    w.TxtHowMany.setText("");
    typeInto(w.TxtHowMany, text);
    log.clear();
    // The box opens during the press, so its answer has to be arranged beforehand.
    expectRefusedCount();
    pressOk();
    EXPECT_EQ(log, (Log{"WarningTone", kCountMessage})) << "text \"" << text << "\"";
    EXPECT_EQ(backend.boxesShown().back().style, msgbox::OkOnly);
    // The refused text stays as typed, for the user to correct.
    EXPECT_EQ(w.TxtHowMany.text(), text);
    EXPECT_TRUE(w.BtnPrint.value()) << "text \"" << text << "\"";
    EXPECT_EQ(w.PendingCommand, MainWindow::Armed::Print);
    EXPECT_TRUE(inPrintState()) << "text \"" << text << "\"";
  }
}

TEST_F(CmdOk, ARefusedCountEndsThePressBeforeTheLaterSteps) {
  click(w.BtnPrint);
  // A stand-in tone that selects Help: had the press gone on, Help would run
  // and the last step would select Print again.
  w.commands.WarningTone = [this] {
    // Still logs as the ordinary tone does, so the expected log is the same as for any refused
    // count.
    log.push_back("WarningTone");
    w.BtnHelp.setValue(true);
  };
  expectRefusedCount();
  pressOk();
  EXPECT_EQ(log, (Log{"WarningTone", kCountMessage}));
  // Help is still selected and has not run: the press ended at the message, before the later
  // options were tested and before Print could be selected again.
  EXPECT_TRUE(w.BtnHelp.value());
  EXPECT_FALSE(w.BtnPrint.value());
}

struct CountRow {
  const char* text;
  int copies;
};

// Halves round to the even neighbour: 1.5 and 2.5 both give 2, and 3.5 gives 4, while 0.51 is past
// the half and gives 1. Blanks are passed over, so "1 2" is 12. &H10 is hexadecimal 16, &O17 is
// octal 15, and D marks an exponent as E does. "1,00" gives 1, not 100.
TEST_F(CmdOk, AcceptedCountsPrintThatManyCopies) {
  const CountRow rows[] = {{"12", 12},   {" 12", 12},    {"1 2", 12},   {"1,00", 1},
                           {"0.6", 1},   {"1.5", 2},     {"2.5", 2},    {"1E3", 1000},
                           {"&H10", 16}, {"9999", 9999}, {"1", 1},      {"0.51", 1},
                           {"3.5", 4},   {"+7", 7},      {"1D3", 1000}, {"&O17", 15}};
  click(w.BtnPrint);
  for (const auto& row : rows) {
    // The count of the row before is still in the box after its print.
    w.TxtHowMany.setText("");
    typeInto(w.TxtHowMany, row.text);
    log.clear();
    pressOk();
    EXPECT_EQ(log, Log{"PrintStandardLabels:" + std::to_string(row.copies)})
        << "text \"" << row.text << "\"";
  }
  EXPECT_TRUE(inPrintState());
}

// With Print selected the caption is "&Print", so Alt+P must act as a press of the button. The key
// is queued first and handled when the desktop runs.
TEST_F(CmdOk, TheAccessKeyOfItsCaptionPressesIt) {
  click(w.BtnPrint);
  typeInto(w.TxtHowMany, "4");
  backend.alt('P');
  desktop.run();
  EXPECT_EQ(log, Log{"PrintStandardLabels:4"});
}

// The name changes between two presses while Delete stays selected. Each press must read the box
// anew; a name remembered from the selection or from the first press would delete the wrong label.
TEST_F(CmdOk, DeleteGetsTheLabelNameAsItIsAtThePress) {
  click(w.BtnDelete);
  w.TxtLblName.setText("FIRST.LBL");
  pressOk();
  w.TxtLblName.setText("SECOND.LBL");
  pressOk();
  EXPECT_EQ(log, (Log{"DeleteLabel:FIRST.LBL", "DeleteLabel:SECOND.LBL"}));
}

}  // namespace
}  // namespace varnello
