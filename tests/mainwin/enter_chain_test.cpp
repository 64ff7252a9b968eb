/*
 * Checks that Enter in a label line moves the focus to the next line and, from the last line, back
 * to Text1. Which line is last depends on the label: Text5 for Standard, Text10 for 2 Part. The
 * table goes through single steps of both chains; the other tests switch the label between presses
 * and make sure that keys are neither swallowed nor changed.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "tests/mainwin/main_window_fixture.h"

namespace varnello {
namespace {

struct EnterRow {
  bool twoPart;
  int from;
  int to;
};

std::ostream& operator<<(std::ostream& out, const EnterRow& row) {
  return out << (row.twoPart ? "2 Part" : "Standard") << ": Enter in Text" << row.from
             << " goes to Text" << row.to;
}

class EnterKey : public MainWindowTest, public ::testing::WithParamInterface<EnterRow> {};

TEST_P(EnterKey, MovesTheFocusToTheNextLabelLine) {
  if (GetParam().twoPart) click(w.Btn2Part);
  TextBox& from = w.labelLine(GetParam().from);
  from.setText("abc");
  enterIn(from);
  EXPECT_EQ(w.form.focused(), &w.labelLine(GetParam().to));
  // Enter must only move the focus; the text of the line it leaves stays as it was.
  EXPECT_EQ(from.text(), "abc");
}

INSTANTIATE_TEST_SUITE_P(Chain, EnterKey,
                         ::testing::Values(EnterRow{false, 1, 2}, EnterRow{false, 2, 3},
                                           EnterRow{false, 3, 4}, EnterRow{false, 4, 5},
                                           EnterRow{false, 5, 1}, EnterRow{true, 1, 2},
                                           EnterRow{true, 4, 5}, EnterRow{true, 5, 6},
                                           EnterRow{true, 6, 7}, EnterRow{true, 7, 8},
                                           EnterRow{true, 8, 9}, EnterRow{true, 9, 10},
                                           EnterRow{true, 10, 1}));

using EnterChain = MainWindowTest;

// The same line gives three answers in one window, so the next line has to be worked out at the
// press and not when the window is set up.
TEST_F(EnterChain, TheToPartIsTestedAtEachPress) {
  enterIn(w.Text5);
  EXPECT_EQ(w.form.focused(), &w.Text1);
  click(w.Btn2Part);
  enterIn(w.Text5);
  EXPECT_EQ(w.form.focused(), &w.Text6);
  click(w.BtnStdLabel);
  enterIn(w.Text5);
  EXPECT_EQ(w.form.focused(), &w.Text1);
}

TEST_F(EnterChain, OtherKeysStayInTheLine) {
  w.Text3.setText("");
  w.form.setFocus(w.Text3);
  backend.type("ab");
  desktop.run();
  EXPECT_EQ(w.form.focused(), &w.Text3);
  EXPECT_EQ(w.Text3.text(), "ab");
}

TEST_F(EnterChain, TheKeyIsPassedOnUnchanged) {
  for (int line = 1; line <= 5; ++line) {
    w.form.setFocus(w.labelLine(line));
    // raiseKeyPress takes the code by reference, so a handler could change or cancel the key; 13
    // must still be 13 afterwards.
    int code = 13;
    w.labelLine(line).raiseKeyPress(code);
    EXPECT_EQ(code, 13) << "Text" << line;
    code = 'x';
    w.labelLine(line).raiseKeyPress(code);
    EXPECT_EQ(code, 'x') << "Text" << line;
  }
}

}  // namespace
}  // namespace varnello
