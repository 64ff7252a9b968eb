/*
 * Checks the help window: its text, layout, focus and the ways back to the main window. The
 * fixture plays the shell's part by wiring Command1 to a switch that hides the help form and shows
 * an empty main form. Tests that look at the screen or send input call openHelp() first, which
 * draws without running events, then read the grid or queue input and call desktop.run(). The long
 * texts are checked twice, as word-wrapped captions and as cells on the screen.
 */
#include "help/help_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/core/word_wrap.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/forms/geometry.h"
#include "toolkit/testing/headless_backend.h"

namespace varnello {
namespace {

// The bytes of `count` cells of a screen row.
std::string cells(const CellGrid& grid, int row, int col, int count) {
  std::string out;
  for (int c = col; c < col + count; ++c) out += static_cast<char>(grid.at(row, c).ch);
  return out;
}

class HelpWindowTest : public ::testing::Test {
 protected:
  HelpWindowTest() {
    // The main form is shown first so that openHelp() has a window to leave, and Command1 gets its
    // way back here.
    mainForm.setVisible(true);
    help.Command1.onClick = [this] { switchWindow(help.form, mainForm); };
  }
  // The shell's switch: hide first, then show.
  static void switchWindow(Form& from, Form& to) {
    from.setVisible(false);
    to.setVisible(true);
  }
  void openHelp() {
    switchWindow(mainForm, help.form);
    desktop.refresh();
  }
  std::vector<std::string> screenRows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < CellGrid::Rows; ++r) rows.push_back(backend.row(r));
    return rows;
  }

  // The help window and the main form are created on the desktop, which itself needs the backend,
  // so these members keep this order.
  HeadlessBackend backend;
  Desktop desktop{backend};
  HelpWindow help{desktop};
  Form& mainForm = desktop.createForm("Vrfrmed", Rect{0, 0, 25, 80});
};

TEST_F(HelpWindowTest, IsCreatedHidden) {
  EXPECT_FALSE(help.form.visible());
  EXPECT_EQ(help.form.caption(), "[Varnello Help]");
  EXPECT_EQ(help.form.rect(), (Rect{1, 3, 22, 73}));
}

TEST_F(HelpWindowTest, FirstAppearanceMatchesTheLayout) {
  openHelp();
  // With the rectangle {1, 3, 22, 73} the frame runs over rows 1 to 22 and columns 3 to 75. The
  // window's own border is doubled, and so is that of the focused button.
  const std::vector<std::string> expected = {
      "                                                                                ",
      "   ╔═══════════════════════════ [Varnello Help] ═══════════════════════════╗    ",
      "   ║                                                                       ║    ",
      "   ║ If you have any experience using the Windows environment then using   ║    ",
      "   ║ Varnello will be a snap!                                              ║    ",
      "   ║                                                                       ║    ",
      "   ║ You can use your mouse or the Tab key to cycle through the options    ║    ",
      "   ║ on the screen.                                                        ║    ",
      "   ║                                                                       ║    ",
      "   ║ To Load or Delete a label highlight the label name in the box         ║    ",
      "   ║ marked Labels *.LBL, then click on the Load Label or Delete           ║    ",
      "   ║ bullseye, then Click the LOAD or DELETE button on the bottom of       ║    ",
      "   ║ the screen.                                                           ║    ",
      "   ║                                                                       ║    ",
      "   ║ To print standard mailing labels click the Standard Label Bullseye,   ║    ",
      "   ║ or for 2 Part labels click the 2 Part Bullseye and you will see the   ║    ",
      "   ║ second label window become active. The skipping between labels can be ║    ",
      "   ║ adjusted by clicking the Skip Before or skip after buttons.           ║    ",
      "   ║                                                                       ║    ",
      "   ║                           ╔═════════════════╗                         ║    ",
      "   ║                           ║       Ok        ║                         ║    ",
      "   ║                           ╚═════════════════╝                         ║    ",
      "   ╚═══════════════════════════════════════════════════════════════════════╝    ",
      "                                                                                ",
      "                                                                                ",
  };
  EXPECT_EQ(screenRows(), expected);
  EXPECT_EQ(help.form.focused(), &help.Command1);
}

// Where each label's wrapped text lands: its first row on the screen is the
// window's inner origin plus its Top.
struct WrapCase {
  // rowsUsed must equal the number of lines, because the test indexes lines with every row below
  // it.
  const char* label;
  int rowsUsed;
  std::vector<std::string> lines;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.label; }

class HelpLabelWrap : public HelpWindowTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(HelpLabelWrap, FillsItsRowsWithinItsWidth) {
  const WrapCase& c = GetParam();
  const auto& label = help.form.get<Label>(c.label);
  // Wraps the caption on its own first, so a wrong text or width shows apart from a drawing fault.
  EXPECT_EQ(wordWrap(label.caption(), label.rect().width), c.lines);
  EXPECT_EQ(static_cast<int>(c.lines.size()), c.rowsUsed);

  openHelp();
  const CellGrid& grid = backend.screen();
  // The 1 skips the frame. Label5 has Top 12 and Left 1, so its text starts at row 1 + 1 + 12 =
  // 14, column 3 + 1 + 1 = 5.
  const int top = help.form.rect().top + 1 + label.rect().top;
  const int left = help.form.rect().left + 1 + label.rect().left;
  // Goes by the label's height, not just the rows used: rows under the text must be blank and
  // still in the label's colours.
  for (int i = 0; i < label.rect().height; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    std::string line = i < c.rowsUsed ? c.lines[static_cast<std::size_t>(i)] : "";
    line.resize(static_cast<std::size_t>(label.rect().width), ' ');
    // Label5 lies on the last row of Label3; only Label3's own rows are its.
    if (std::string(c.label) == "Label3" && i == 4) break;
    EXPECT_EQ(cells(grid, top + i, left, label.rect().width), line);
    EXPECT_EQ(grid.at(top + i, left).fg, Color::Blue);
    EXPECT_EQ(grid.at(top + i, left).bg, Color::LightGrey);
  }
}

// Label4 has a caption of blanks only and no words to wrap, so it has a test of its own instead of
// a row here.
INSTANTIATE_TEST_SUITE_P(
    HelpTexts, HelpLabelWrap,
    ::testing::Values(
        WrapCase{"Label1",
                 2,
                 {"If you have any experience using the Windows environment then using",
                  "Varnello will be a snap!"}},
        WrapCase{"Label2",
                 2,
                 {"You can use your mouse or the Tab key to cycle through the options",
                  "on the screen."}},
        WrapCase{
            "Label3",
            4,
            {"To Load or Delete a label highlight the label name in the box",
             "marked Labels *.LBL, then click on the Load Label or Delete",
             "bullseye, then Click the LOAD or DELETE button on the bottom of", "the screen."}},
        WrapCase{"Label5",
                 4,
                 {"To print standard mailing labels click the Standard Label Bullseye,",
                  "or for 2 Part labels click the 2 Part Bullseye and you will see the",
                  "second label window become active. The skipping between labels can be",
                  "adjusted by clicking the Skip Before or skip after buttons."}}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(HelpWindowTest, Label4LeavesABlankRowBetweenTheTwoTexts) {
  EXPECT_EQ(help.Label4.caption(), "       ");
  openHelp();
  // Inner row 11: under Label3's last text row, above Label5's first.
  const int row = help.form.rect().top + 1 + 11;
  const int left = help.form.rect().left + 1 + help.Label4.rect().left;
  const CellGrid& grid = backend.screen();
  // The width must be 68 for the strings to match, so this also pins the label's size.
  EXPECT_EQ(cells(grid, row, left, help.Label4.rect().width), std::string(68, ' '));
  EXPECT_EQ(grid.at(row, left).bg, Color::LightGrey);
  // On the screen these are rows 12 to 14: the end of Label3, the blank row and the start of
  // Label5. Label4's column serves for all of them, as the texts start in the same column.
  EXPECT_EQ(cells(grid, row - 1, left, 11), "the screen.");
  EXPECT_EQ(cells(grid, row + 1, left, 8), "To print");
}

TEST_F(HelpWindowTest, Command1SitsAtItsCellWithItsCaptionInTheMiddleRow) {
  openHelp();
  const Rect r = screenRect(help.Command1);
  // With the window at row 1, column 3 this is {19, 31, 3, 19}: Top 17 and Left 27 inside the
  // frame.
  EXPECT_EQ(r, (Rect{help.form.rect().top + 1 + 17, help.form.rect().left + 1 + 27, 3, 19}));
  // 17 cells remain inside the border; the two letters leave 15 blanks, 7 before and 8 after.
  const std::string middle = cells(backend.screen(), r.top + 1, r.left + 1, r.width - 2);
  EXPECT_EQ(middle, "       Ok        ") << "the & marks the access key and is not shown";
}

TEST_F(HelpWindowTest, TheLabelsTakeNoFocus) {
  openHelp();
  for (Label* label : {&help.Label1, &help.Label2, &help.Label3, &help.Label4, &help.Label5}) {
    SCOPED_TRACE(label->name());
    EXPECT_FALSE(label->canTakeFocus());
  }
  // With Command1 as the only tab stop, Tab and Shift+Tab have nowhere else to go.
  EXPECT_EQ(help.form.tabStops(), (std::vector<Control*>{&help.Command1}));
}

TEST_F(HelpWindowTest, TabAndShiftTabKeepTheFocusOnCommand1) {
  openHelp();
  backend.key(Key::Tab);
  backend.key(Key::BackTab);
  backend.key(Key::Tab);
  desktop.run();
  EXPECT_EQ(help.form.focused(), &help.Command1);
  EXPECT_TRUE(help.form.visible());
}

TEST_F(HelpWindowTest, AClickOnALabelDoesNothing) {
  openHelp();
  // A label takes no focus, so the click must neither move it away from Command1 nor close the
  // window.
  backend.click(help.Label3);
  desktop.run();
  EXPECT_TRUE(help.form.visible());
  EXPECT_EQ(help.form.focused(), &help.Command1);
}

struct PressCase {
  const char* how;
  // A plain function pointer takes only lambdas without captures, so the backend and window are
  // passed in. The cases are built before any fixture exists.
  void (*queue)(HeadlessBackend&, const HelpWindow&);
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.how; }

class HelpOk : public HelpWindowTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(HelpOk, GoesBackToTheMainWindow) {
  openHelp();
  GetParam().queue(backend, help);
  desktop.run();
  EXPECT_FALSE(help.form.visible());
  EXPECT_TRUE(mainForm.visible());
  EXPECT_EQ(desktop.visibleForm(), &mainForm);
}

// Only the click names the button. Enter and Space are tried with Command1 focused, and Alt+O goes
// by the access key marked in its caption.
INSTANTIATE_TEST_SUITE_P(
    EveryWayToPressOk, HelpOk,
    ::testing::Values(
        PressCase{"Click", [](HeadlessBackend& b, const HelpWindow& h) { b.click(h.Command1); }},
        PressCase{"Enter", [](HeadlessBackend& b, const HelpWindow&) { b.key(Key::Enter); }},
        PressCase{"Space", [](HeadlessBackend& b, const HelpWindow&) { b.type(" "); }},
        PressCase{"AltO", [](HeadlessBackend& b, const HelpWindow&) { b.alt('o'); }}),
    [](const auto& param) { return std::string(param.param.how); });

TEST_F(HelpWindowTest, ASecondVisitShowsTheSamePageWithTheFocusOnCommand1) {
  openHelp();
  const std::vector<std::string> first = screenRows();
  backend.click(help.Command1);
  desktop.run();
  // Stops if help is still open, as the comparison below would then not be of a second visit.
  ASSERT_FALSE(help.form.visible());

  openHelp();
  EXPECT_EQ(screenRows(), first);
  EXPECT_EQ(help.form.focused(), &help.Command1);
}

}  // namespace
}  // namespace varnello
