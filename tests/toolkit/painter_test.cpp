/*
 * Checks the painter by drawing a desktop into a CellGrid and comparing its characters, colours,
 * attributes and cursor with what should be on the screen. The fixture builds one window with a
 * control of each kind, and tests change a property or the focus and then paint again. Row and
 * column numbers in the checks follow from the window's corner at {2, 4}, its border and the
 * positions in kLayout. The message box tests go through a backend that keeps the frames it is
 * given.
 */
#include "toolkit/paint/painter.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "tests/devices/scratch_dir.h"
#include "toolkit/forms/check_box.h"
#include "toolkit/forms/command_button.h"
#include "toolkit/forms/container.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/forms/file_list_box.h"
#include "toolkit/forms/geometry.h"
#include "toolkit/forms/label.h"
#include "toolkit/forms/layout.h"
#include "toolkit/forms/option_button.h"
#include "toolkit/forms/text_box.h"
#include "toolkit/testing/headless_backend.h"

namespace varnello {
namespace {

// In a layout row the background colour comes before the text colour: Grey, Red for LblName gives
// red letters on grey.
constexpr Color Grey = Color::LightGrey;
constexpr Color Blue = Color::Blue;
constexpr Color Cyan = Color::Cyan;
constexpr Color Red = Color::Red;
constexpr Color Yellow = Color::Yellow;
constexpr Color White = Color::White;
constexpr Color Black = Color::Black;

// Inside the border of a 40 by 16 window at row 2, column 4.
constexpr std::array<LayoutRow, 14> kLayout{{
    {ControlKind::Label, "LblName", "", 0, 0, 1, 12, 5, " Label Name", Grey, Red},
    {ControlKind::TextBox, "TxtName", "", 1, 0, 3, 12, 1, "NONAME.LBL", Cyan, Yellow, true, 0, 1},
    {ControlKind::FileListBox, "File1", "", 5, 0, 5, 12, 0, "*.LBL", Cyan, Yellow},
    {ControlKind::PictureBox, "PicType", "", 0, 14, 4, 12, 6, "", Grey, Blue, true, 0, 1},
    {ControlKind::OptionButton, "BtnStd", "PicType", 0, 0, 1, 10, 7, "Standard", Grey, Yellow, true,
     1},
    {ControlKind::OptionButton, "Btn2", "PicType", 1, 0, 1, 10, 8, "2 Part", Grey, Yellow},
    {ControlKind::Frame, "FramePrint", "", 4, 14, 4, 22, 9, "Print", Grey, Blue, false},
    {ControlKind::CheckBox, "ChkUcase", "FramePrint", 0, 0, 1, 14, 10, "Upper Case", Grey, Yellow,
     true, 1},
    {ControlKind::TextBox, "TxtHowMany", "FramePrint", 1, 0, 1, 6, 11, "12", Grey, Black},
    {ControlKind::CommandButton, "CmdOk", "", 10, 0, 3, 11, 2, "&OK", Cyan, Black},
    {ControlKind::CommandButton, "CmdGo", "", 11, 14, 1, 10, 3, "&Go", Cyan, Black},
    {ControlKind::Label, "LblWrap", "", 8, 14, 2, 22, 12,
     "Words that wrap onto a second row and beyond", Grey, Blue},
    {ControlKind::TextBox, "TxtLine", "", 10, 26, 1, 8, 4, "a longer text", Blue, White},
    {ControlKind::OptionButton, "BtnHidden", "", 12, 26, 1, 8, 13, "Hidden", Grey, Black},
}};

// Fixture with a visible window and a file list that has real files to show. Each test gets its
// own desktop and window, so changes to controls do not carry over.
class PainterTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function. Without this check the
    // files below would be written although the scratch directory was not set up.
    if (HasFatalFailure()) return;
    // The files are created by relative name, so they land in the current directory, and they
    // exist before the file list is built. Five of them match "*.LBL" while the list has three
    // inner rows, which leaves something to scroll; NOTE.TXT must not appear.
    for (const char* name : {"A.LBL", "B.LBL", "C.LBL", "D.LBL", "E.LBL", "NOTE.TXT"}) {
      std::ofstream(name) << "x";
    }
    // The desktop hands out a reference to the form, and form_ only points to it.
    form_ = &desktop_.createForm("FrmTest", Rect{2, 4, 16, 40});
    form_->setCaption("Test");
    form_->setBackColor(Grey);
    form_->setForeColor(Blue);
    buildControls(*form_, kLayout);
    form_->get<OptionButton>("BtnHidden").setVisible(false);
    // Showing the window gives the focus to its first tab stop. That is File1, with TabIndex 0, so
    // File1 has the double border in pictures where no test has moved the focus.
    form_->setVisible(true);
  }
  Form& form() { return *form_; }
  template <class T>
  T& get(const char* name) {
    return form_->get<T>(name);
  }

  // Each call starts from an empty grid, so nothing drawn by an earlier paint can hide a missing
  // cell.
  CellGrid paint() {
    CellGrid grid;
    paintDesktop(desktop_, grid);
    return grid;
  }

  // Must be declared before desktop_, which is constructed from it and has to be destroyed first.
  HeadlessBackend backend_;
  Desktop desktop_{backend_};

 private:
  Form* form_ = nullptr;
};

// Rows of the screen with trailing blanks cut, for readable expectations.
std::vector<std::string> rows(const CellGrid& grid, int from, int to) {
  std::vector<std::string> out;
  // Both ends are included: rows(grid, 3, 6) gives four strings.
  for (int r = from; r <= to; ++r) {
    // rowText gives characters that compare with the literals in this file, while a cell's ch
    // holds the code page byte. The same corner is "┌" in a row and 0xDA in a cell.
    std::string text = grid.rowText(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out.push_back(text);
  }
  return out;
}

TEST_F(PainterTest, DrawsTheWindowAndEveryVisibleControl) {
  CellGrid grid = paint();
  // The index in this list is the screen row. Text is cut at its control's width: BtnStd has 10
  // cells, of which "(•) " takes 4, so "Standa" is left. BtnHidden leaves no trace.
  std::vector<std::string> expected = {
      "",
      "",
      "    ┌──────────────── Test ────────────────┐",
      "    │ Label Name   ┌──────────┐            │",
      "    │┌──────────┐  │(•) Standa│            │",
      "    ││NONAME.LBL│  │( ) 2 Part│            │",
      "    │└──────────┘  └──────────┘            │",
      "    │              ┌─ Print ────────────┐  │",
      "    │╔══════════╗  │[X] Upper Case      │  │",
      "    │║A.LBL     ▲  │12                  │  │",
      "    │║B.LBL     █  └────────────────────┘  │",
      "    │║C.LBL     ▼  Words that wrap onto a  │",
      "    │╚══════════╝  second row and beyond   │",
      "    │┌─────────┐               a longer    │",
      "    ││   OK    │     < Go >                │",
      "    │└─────────┘                           │",
      "    │                                      │",
      "    └──────────────────────────────────────┘",
      "",
  };
  EXPECT_EQ(rows(grid, 0, 18), expected);
  // The rest of the screen is compared at its full width of 80 blanks, since these rows are not
  // trimmed.
  for (int r = 19; r < CellGrid::Rows; ++r) EXPECT_EQ(grid.rowText(r), std::string(80, ' ')) << r;
}

TEST_F(PainterTest, CellsOutsideTheWindowAreBlankBlack) {
  CellGrid grid = paint();
  // The window covers rows 2 to 17 and columns 4 to 43. {10, 3} and {10, 44} are the cells just
  // beside it, where an overrun by one would show.
  for (auto [row, col] : {std::pair{0, 0}, {1, 50}, {10, 3}, {10, 44}, {24, 79}}) {
    EXPECT_EQ(grid.at(row, col), Cell{}) << row << "," << col;
  }
  EXPECT_EQ(grid.at(3, 5).bg, Grey);
  EXPECT_EQ(grid.at(2, 4).fg, Blue);  // the border in the window's ForeColor
}

TEST_F(PainterTest, ControlsUseTheirColours) {
  CellGrid grid = paint();
  // The label starts at column 5, but its text begins with a blank, so the first letter is at
  // column 6.
  const Cell& label = grid.at(3, 6);  // "L" of " Label Name"
  EXPECT_EQ(label.ch, 'L');
  EXPECT_EQ(label.fg, Red);
  EXPECT_EQ(label.bg, Grey);
  const Cell& text = grid.at(5, 6);  // "N" of NONAME.LBL
  EXPECT_EQ(text.fg, Yellow);
  EXPECT_EQ(text.bg, Cyan);
  EXPECT_EQ(grid.at(4, 5).bg, Cyan);  // the text box's border
}

TEST_F(PainterTest, UnusableControlsAreDimmed) {
  CellGrid grid = paint();
  // FramePrint is disabled: its border and its contents, though enabled themselves.
  EXPECT_EQ(grid.at(7, 19).ch, 0xDA);
  // The frame is at {4, 14} inside a window whose inside starts at {3, 5}, which puts its corner
  // at {7, 19}.
  EXPECT_EQ(grid.at(7, 19).fg, Color::DarkGrey);
  EXPECT_EQ(grid.at(8, 24).ch, 'U');
  EXPECT_EQ(grid.at(8, 24).fg, Color::DarkGrey);
  // Dimming replaces only the text colour; the background stays as set.
  EXPECT_EQ(grid.at(8, 24).bg, Grey);
  // TxtHowMany is enabled itself and is dimmed only through its disabled frame.
  EXPECT_EQ(grid.at(9, 20).ch, '1');
  EXPECT_EQ(grid.at(9, 20).fg, Color::DarkGrey);
  // Usable ones are not.
  EXPECT_EQ(grid.at(4, 24).fg, Yellow);
}

TEST_F(PainterTest, FocusIsVisibleOnEveryKindOfControl) {
  struct Case {
    const char* control;
    int row, col;  // a cell that shows the focus
    std::uint8_t attrs;
    std::string line;  // the row where it shows
  };
  // A control with a border shows the focus by a bold, double border. One without, such as BtnStd
  // or the one-row CmdGo, shows it by bold, reversed text.
  const Case cases[] = {
      {"File1", 8, 5, AttrBold, "    │╔══════════╗  │[X] Upper Case      │  │"},
      {"BtnStd", 4, 24, AttrReverse | AttrBold, "    │┌──────────┐  │(•) Standa│            │"},
      {"CmdOk", 13, 5, AttrBold, "    │╔═════════╗               a longer    │"},
      {"CmdGo", 14, 21, AttrReverse | AttrBold, "    ││   OK    │     < Go >                │"},
      {"TxtName", 4, 5, AttrBold, "    │╔══════════╗  │(•) Standa│            │"},
  };
  for (const auto& c : cases) {
    // Each case moves the focus on the same window, so the sign of the one before has to disappear
    // as well.
    form().setFocus(*form().find(c.control));
    CellGrid grid = paint();
    // Masking checks that the expected attributes are present and lets others, such as an
    // underlined access key, be there too.
    EXPECT_EQ(grid.at(c.row, c.col).attrs & c.attrs, c.attrs) << c.control;
    EXPECT_EQ(rows(grid, c.row, c.row).front(), c.line) << c.control;
  }
}

TEST_F(PainterTest, OnlyTheFocusedControlIsHighlighted) {
  form().setFocus(get<OptionButton>("BtnStd"));
  CellGrid grid = paint();
  // Column 24 is the first letter of the caption, after the option mark. It must have no attribute
  // at all, though BtnStd just above it is highlighted.
  EXPECT_EQ(grid.at(5, 24).attrs, AttrNone);  // "2 Part", not focused
  EXPECT_EQ(grid.at(8, 5).ch, 0xDA);          // the file list's border is single again
  EXPECT_EQ(grid.at(8, 5).attrs, AttrNone);
}

TEST_F(PainterTest, TheSelectedFileIsReversedAcrossTheList) {
  get<FileListBox>("File1").setFileName("B.LBL");
  // With the focus elsewhere the selected row is reversed but not bold, so the check below can ask
  // for exactly AttrReverse.
  form().setFocus(get<CommandButton>("CmdOk"));
  CellGrid grid = paint();
  // Columns 6 to 15 are the ten cells inside the border. The bar is reversed across them all, not
  // just under the five letters of "B.LBL".
  for (int col = 6; col <= 15; ++col) EXPECT_EQ(grid.at(10, col).attrs, AttrReverse) << col;
  EXPECT_EQ(grid.at(9, 6).attrs, AttrNone);
  EXPECT_EQ(grid.at(10, 16).ch, 0xDB);  // the scroll bar's thumb is not part of it
}

TEST_F(PainterTest, TheListScrollsAndItsBarFollows) {
  auto& list = get<FileListBox>("File1");
  // With five files and three rows, 2 is the furthest the list can scroll with its rows full, so
  // C, D and E are shown. One cell remains between the arrows of the bar, and the thumb is in it.
  list.scrollBy(2);
  CellGrid grid = paint();
  EXPECT_EQ(rows(grid, 9, 11),
            (std::vector<std::string>{"    │║C.LBL     ▲  │12                  │  │",
                                      "    │║D.LBL     █  └────────────────────┘  │",
                                      "    │║E.LBL     ▼  Words that wrap onto a  │"}));
}

TEST_F(PainterTest, AccessKeysAreMarked) {
  CellGrid grid = paint();
  // "OK" is centred in the nine cells from column 6: (9 - 2) / 2 gives 3, so the O is at column 9.
  const Cell& ok = grid.at(14, 9);  // "O" of "&OK"
  EXPECT_EQ(ok.ch, 'O');
  EXPECT_EQ(ok.attrs & AttrUnderline, AttrUnderline);
  // The key letter is yellow although the button's own text colour is black, as the K beside it
  // shows.
  EXPECT_EQ(ok.fg, Yellow);
  EXPECT_EQ(grid.at(14, 10).attrs, AttrNone);
  EXPECT_EQ(grid.at(14, 10).fg, Black);
  EXPECT_EQ(grid.at(14, 23).ch, 'G');  // "< Go >"
  EXPECT_EQ(grid.at(14, 23).attrs & AttrUnderline, AttrUnderline);
}

TEST_F(PainterTest, AOneRowBoxInTheColourAroundItIsUnderlinedSoItShowsWhenEmpty) {
  // TxtHowMany has the same grey background as its frame. When it is empty, the underline is the
  // only thing that shows where it is.
  get<TextBox>("TxtHowMany").setText("");
  CellGrid grid = paint();
  // The box is six cells wide, from column 20 to 25. Column 26 is checked afterwards so that the
  // line does not run on.
  for (int col = 20; col < 26; ++col) {
    EXPECT_EQ(grid.at(9, col).attrs & AttrUnderline, AttrUnderline) << "column " << col;
  }
  EXPECT_EQ(grid.at(9, 26).attrs & AttrUnderline, 0);
  // A box of its own colour needs no mark.
  EXPECT_EQ(grid.at(13, 31).attrs & AttrUnderline, 0);
}

TEST_F(PainterTest, TheCursorStandsInTheFocusedTextBox) {
  auto& line = get<TextBox>("TxtLine");
  form().setFocus(line);
  CellGrid grid = paint();
  ASSERT_TRUE(grid.cursor.has_value());
  // TxtLine starts at column 31, and the cursor of a text not yet moved through is before the
  // first character.
  EXPECT_EQ(*grid.cursor, (CursorPos{13, 31}));
  line.moveEnd();
  grid = paint();
  // The text scrolls so that the cursor stays inside the box.
  ASSERT_TRUE(grid.cursor.has_value());
  // The box has eight cells, columns 31 to 38. With the cursor at 13, after the last character of
  // "a longer text", the text must be scrolled by at least 6 to keep it inside: 31 + 13 - 6 = 38.
  EXPECT_GE(grid.cursor->col, 31);
  EXPECT_LE(grid.cursor->col, 38);
  int shownFrom = line.scroll();
  // Fewer than eight characters may remain from here on: a scroll of 6 leaves "er text", which is
  // seven. The loop therefore runs to shown.size().
  std::string shown = line.text().substr(static_cast<std::size_t>(shownFrom), 8);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(grid.at(13, 31 + static_cast<int>(i)).ch, static_cast<std::uint8_t>(shown[i])) << i;
  }
  EXPECT_EQ(grid.cursor->col, 31 + line.cursor() - line.scroll());

  form().setFocus(get<CommandButton>("CmdOk"));
  // A button has no text cursor, so the grid must come back without a position.
  EXPECT_FALSE(paint().cursor.has_value());
}

TEST_F(PainterTest, HiddenControlsAndTheContentsOfHiddenContainersAreNotDrawn) {
  // Hiding the picture box alone has to remove its two options as well, though they stay visible
  // by their own setting.
  form().find("PicType")->setVisible(false);
  CellGrid grid = paint();
  EXPECT_EQ(rows(grid, 3, 6),
            (std::vector<std::string>{"    │ Label Name                           │",
                                      "    │┌──────────┐                          │",
                                      "    ││NONAME.LBL│                          │",
                                      "    │└──────────┘                          │"}));
  EXPECT_EQ(grid.at(14, 31).ch, ' ');  // BtnHidden
}

TEST_F(PainterTest, CharactersAreCodePage850Bytes) {
  // Each byte fills one cell: 0x82 is é, 0x84 is ä and 0xE1 is ß in code page 850. 0x01 is drawn
  // as its glyph and not acted on as a control character.
  get<TextBox>("TxtLine").setText("\x82\x84\xE1\x01");
  CellGrid grid = paint();
  EXPECT_EQ(rows(grid, 13, 13).front(), "    │┌─────────┐               éäß☺        │");
}

TEST_F(PainterTest, WindowBorderStyles) {
  form().setBorderStyle(2);
  EXPECT_EQ(rows(paint(), 2, 3),
            (std::vector<std::string>{"    ╔════════════════ Test ════════════════╗",
                                      "    ║ Label Name   ┌──────────┐            ║"}));
  form().setBorderStyle(0);
  // Without a border the controls still sit inside the window's first cell.
  CellGrid grid = paint();
  // The corner of the border stood here. The label's text now begins in this cell, and its first
  // character is a blank on grey.
  EXPECT_EQ(grid.at(2, 4).ch, ' ');
  EXPECT_EQ(grid.at(2, 4).bg, Grey);
}

TEST_F(PainterTest, AWindowPartlyOffTheScreenIsClipped) {
  // The window would reach row 29 and column 89, while the screen ends at row 24 and column 79.
  // Its title is still centred over the full width, so it appears near the right edge.
  Form& wide = desktop_.createForm("FrmWide", Rect{20, 60, 10, 30});
  wide.setCaption("Wide");
  const LayoutRow layoutRow[] = {
      {ControlKind::Label, "Lbl", "", 0, 0, 1, 40, 0, "a label wider than the screen", Grey, Black},
      {ControlKind::CommandButton, "Cmd", "", 2, 10, 3, 20, 1, "&Far", Cyan, Black},
  };
  buildControls(wide, layoutRow);
  // Only the new window should be in the picture. Its button takes the focus when it is shown,
  // which explains the double border below.
  form().setVisible(false);
  wide.setVisible(true);
  CellGrid grid = paint();
  EXPECT_EQ(
      rows(grid, 20, 24),
      (std::vector<std::string>{
          "                                                            ┌─────────── Wide ──",
          "                                                            │a label wider than",
          "                                                            │",
          "                                                            │          ╔════════",
          "                                                            │          ║       F"}));
  // The window's right edge and the rest of the label fall off the screen.
  EXPECT_EQ(grid.at(24, 79).ch, 'F');
}

// Keeps a copy of each grid before passing it on, so a test can look at the stages of a box that
// is already closed.
struct BoxRecorder : HeadlessBackend {
  std::vector<CellGrid> frames;
  void present(const CellGrid& grid) override {
    frames.push_back(grid);
    HeadlessBackend::present(grid);
  }
};

TEST(PainterMessageBox, ShowsTitleTextAndButtonsOverTheWindow) {
  BoxRecorder backend;
  Desktop desktop(backend);
  Form& form = desktop.createForm("Frm", Rect{0, 0, 25, 80});
  form.setCaption("Main");
  const LayoutRow layoutRow[] = {
      {ControlKind::TextBox, "Txt", "", 0, 0, 1, 10, 0, "abc", Blue, White},
  };
  buildControls(form, layoutRow);
  form.setVisible(true);
  backend.expectBox("LOOK OUT!!!", std::nullopt);
  // The keys are queued before messageBox is called, because the call runs until the box is
  // closed. Right gives a second picture and Escape ends the box.
  backend.key(Key::Right);
  backend.key(Key::Escape);
  desktop.messageBox("The file exists. Overwrite it?", msgbox::YesNoCancelDefaultNo, "LOOK OUT!!!");
  // Frames 0 and 1 are read below. They are taken as the box before any key and after Right, so a
  // present made before the box opens would shift both.
  ASSERT_GE(backend.frames.size(), 2u);

  // This refers to an element of frames, as does second below. A later present can move the
  // vector's contents, so neither may be used after refresh().
  const CellGrid& first = backend.frames[0];
  // The same text, style and title give the same layout, so the checks follow the box if its
  // position changes.
  MessageBoxLayout layout = layoutMessageBox(
      MessageBox("The file exists. Overwrite it?", msgbox::YesNoCancelDefaultNo, "LOOK OUT!!!"));
  EXPECT_EQ(rows(first, layout.frame.top, layout.frame.top + layout.frame.height - 1),
            (std::vector<std::string>{
                "│                     ╔══════════ LOOK OUT!!! ═══════════╗                     │",
                "│                     ║                                  ║                     │",
                "│                     ║  The file exists. Overwrite it?  ║                     │",
                "│                     ║                                  ║                     │",
                "│                     ║   < Yes >  < No >  < Cancel >    ║                     │",
                "│                     ╚══════════════════════════════════╝                     │",
            }));
  // "&No" is the default and has the focus; the text box below has no cursor.
  const Rect& no = layout.buttons[1];
  EXPECT_EQ(first.at(no.top, no.left).attrs & AttrReverse, AttrReverse);
  EXPECT_EQ(first.at(layout.buttons[0].top, layout.buttons[0].left).attrs & AttrReverse, 0);
  // The text box under the message box must not show its cursor while the box is open.
  EXPECT_FALSE(first.cursor.has_value());
  // Right moves the focus to "Cancel".
  const CellGrid& second = backend.frames[1];
  EXPECT_EQ(second.at(no.top, no.left).attrs & AttrReverse, 0);
  EXPECT_EQ(second.at(layout.buttons[2].top, layout.buttons[2].left).attrs & AttrReverse,
            AttrReverse);
  // Once the box is closed the window and its cursor are back.
  form.setFocus(form.get<TextBox>("Txt"));
  desktop.refresh();
  EXPECT_TRUE(backend.frames.back().cursor.has_value());
  // This is the row that held the message, so finding "Overwrite" there would mean that the box
  // was not cleared away.
  EXPECT_EQ(backend.frames.back().rowText(layout.frame.top + 2).find("Overwrite"),
            std::string::npos);
}

TEST(PainterProgress, ShowsACentredLine) {
  HeadlessBackend backend;
  Desktop desktop(backend);
  desktop.setProgress("Printing...");
  CellGrid grid;
  // No form exists here, so the progress line has to be drawn without any window under it.
  paintDesktop(desktop, grid);
  EXPECT_EQ(rows(grid, 11, 13),
            (std::vector<std::string>{"                               ┌───────────────┐",
                                      "                               │  Printing...  │",
                                      "                               └───────────────┘"}));
  // The text has 11 characters, with two blanks and a border cell on each side making 17. (80 -
  // 17) / 2 rounds down to 31, and three cells further the text starts at column 34.
  EXPECT_EQ(grid.at(12, 34).ch, 'P');
  EXPECT_EQ(grid.at(12, 34).bg, Cyan);
}

}  // namespace
}  // namespace varnello
