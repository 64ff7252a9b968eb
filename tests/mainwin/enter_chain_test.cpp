/*
 * Checks how the focus travels through the label lines, by the Enter key and by pasted text. On a
 * standard label the chain runs from Text1 to Text5 and back to Text1; with the To part open it
 * goes on through Text6 to Text10 before it wraps. One table drives single presses of Enter, a
 * second one pastes whole strings and compares the lines and the final focus. The plain tests
 * cover a change of label type between presses, ordinary keys, and the key code that the handlers
 * see.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/mainwin/main_window_fixture.h"

namespace varnello {
namespace {

struct EnterRow {
  bool twoPart;
  int from;
  int to;
};

// Makes a failing row readable in the test output, for instance "2 Part: Enter in Text5 goes to
// Text6".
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

// Text5 is where the two label types part ways, so it shows whether the handler looks at the type
// in force at the press or at one it remembered.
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
  // Emptied first, because an untouched line holds a single blank that would otherwise turn up in
  // the text compared below.
  w.Text3.setText("");
  w.form.setFocus(w.Text3);
  backend.type("ab");
  desktop.run();
  EXPECT_EQ(w.form.focused(), &w.Text3);
  EXPECT_EQ(w.Text3.text(), "ab");
}

struct PasteCase {
  const char* what;
  bool twoPart;
  int start;
  const char* pasted;
  // Lines beyond the end of this list are not checked.
  std::vector<std::string> lines;  // Text1 on
  int focusedAfter;
};

std::ostream& operator<<(std::ostream& out, const PasteCase& c) { return out << c.what; }

class PasteIntoLines : public MainWindowTest, public ::testing::WithParamInterface<PasteCase> {};

// A paste goes into the label lines as text: each line break moves on as
// Enter does, so a pasted address fills one line after the other; nothing of
// it acts as a key.
TEST_P(PasteIntoLines, FillsTheLabelLinesOneAfterTheOther) {
  const PasteCase& c = GetParam();
  if (c.twoPart) click(w.Btn2Part);
  w.form.setFocus(w.labelLine(c.start));
  backend.paste(c.pasted);
  desktop.run();
  for (std::size_t i = 0; i < c.lines.size(); ++i)
    EXPECT_EQ(w.labelLine(static_cast<int>(i) + 1).text(), c.lines[i]) << "Text" << i + 1;
  EXPECT_EQ(w.form.focused(), &w.labelLine(c.focusedAfter));
  EXPECT_FALSE(desktop.ended());
}

// Traced for "past the fifth line": D goes into Text4, the break moves to Text5 for E, the next
// break wraps to Text1, where F takes the place of the blank, and the focus stays there. In the
// last row the euro sign is dropped without a trace, so only "5" arrives and no line is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteIntoLines,
    ::testing::Values(
        PasteCase{"two lines", false, 1, "Ann Smith\n12 Mill Lane", {"Ann Smith", "12 Mill Lane", " "}, 2},
        PasteCase{"a break at the end moves on", false, 1, "Ann\n", {"Ann", " "}, 2},
        PasteCase{"from the middle line", false, 3, "A\nB", {" ", " ", "A", "B", " "}, 4},
        PasteCase{"past the fifth line of a standard label", false, 4, "D\nE\nF",
                  {"F", " ", " ", "D", "E"}, 1},
        PasteCase{"on into the To part", true, 5, "E\nF", {" ", " ", " ", " ", "E", "F", " "}, 6},
        PasteCase{"a character code page 850 lacks is left out", false, 1, "\u20AC5", {"5", " "},
                  1}));

// The code is handed over in a variable and read back afterwards: even the 13 of Enter, which
// moves the focus, must come out as it went in.
TEST_F(EnterChain, TheKeyIsPassedOnUnchanged) {
  for (int line = 1; line <= 5; ++line) {
    w.form.setFocus(w.labelLine(line));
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
