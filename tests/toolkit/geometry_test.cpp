/*
 * Checks the calculations that turn layout positions into screen cells, find the control at a
 * cell, read captions, wrap text and place a message box. Positions are zero-based rows and
 * columns, and a Rect is top, left, height and width. A control's place is relative to the inside
 * of its container, so borders shift its contents by one cell; the hit tests and text areas build
 * on the same sums. Tests that need special overlaps make their own window and table instead of
 * using TestWindow.
 */
#include "toolkit/forms/geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/toolkit/test_window.h"
#include "toolkit/core/word_wrap.h"

namespace varnello {
namespace {

using testing::TestWindow;
using Lines = std::vector<std::string>;

TEST(ScreenRect, ContainersAddTheirInnerOrigin) {
  struct Case {
    const char* control;
    Rect screen;
  };
  // The window's border adds one cell; the frame and the picture box with a
  // border one more.
  const std::vector<Case> cases = {
      {"TxtName", {2, 1, 1, 10}},   {"FrameOpts", {4, 1, 5, 20}}, {"OptA", {5, 2, 1, 10}},
      {"OptC", {7, 2, 1, 10}},      {"PicBox", {4, 31, 4, 20}},   {"OptY", {6, 32, 1, 10}},
      {"CmdQuit", {14, 21, 3, 10}},
  };
  // One window serves all rows here, because nothing in the loop changes it.
  TestWindow w;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    // For OptA, FrameOpts starts at row 4, column 1 and its border adds one to both, which gives 5
    // and 2. OptY lies one row further down in PicBox: 4 + 1 + 1 = 6 and 31 + 1 = 32.
    EXPECT_EQ(screenRect(w.control(c.control)), c.screen);
  }
}

TEST(ScreenRect, APictureBoxWithoutBorderAddsNothing) {
  TestWindow w;
  w.control("PicBox").setBorderStyle(0);
  // With the border OptY stands at {6, 32}. Without it, both the row and the column drop by one.
  EXPECT_EQ(screenRect(w.control("OptY")), (Rect{5, 31, 1, 10}));
}

TEST(ScreenRect, AWindowWithoutBorderStartsAtItsCorner) {
  HeadlessBackend backend;
  Desktop desktop(backend);
  Form& form = desktop.createForm("F", Rect{3, 5, 10, 30});
  // The border takes a cell on each side: the corner moves from {3, 5} to {4, 6}, and 10 by 30
  // shrinks to 8 by 28.
  EXPECT_EQ(innerRect(form), (Rect{4, 6, 8, 28}));
  form.setBorderStyle(0);
  EXPECT_EQ(innerRect(form), (Rect{3, 5, 10, 30}));
}

TEST(TextAndListAreas, BordersTakeACell) {
  TestWindow w;
  // This is the same rectangle that screenRect gives for TxtName, so nothing was taken off for a
  // border.
  EXPECT_EQ(textArea(w.text("TxtName")), (Rect{2, 1, 1, 10}))
      << "one row high: no room for a border";
  EXPECT_EQ(textArea(w.text("TxtFramed")), (Rect{3, 42, 1, 10}));
  EXPECT_EQ(listArea(w.list()), (Rect{19, 2, 4, 18}));
}

TEST(ControlAt, FindsTheTopmostShownControl) {
  struct Case {
    const char* what;
    int row, col;
    const char* hidden;  // a control hidden first, or ""
    const char* found;   // "" for the window
  };
  // FrameOpts covers rows 4 to 8 and columns 1 to 20, so {8, 20} is its bottom right corner and
  // {5, 2} is OptA's first cell. Hiding the frame must also remove OptA from the search, which
  // leaves the window at that cell.
  const std::vector<Case> cases = {
      {"a control on the window", 2, 5, "", "TxtName"},
      {"an option over its frame", 5, 2, "", "OptA"},
      {"the frame around its options", 4, 1, "", "FrameOpts"},
      {"the frame's own border", 8, 20, "", "FrameOpts"},
      {"the window itself", 24, 79, "", ""},
      {"a hidden control is skipped", 5, 2, "OptA", "FrameOpts"},
      {"a hidden container hides its contents", 5, 2, "FrameOpts", ""},
      {"a disabled control is still found", 14, 21, "", "CmdQuit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w;
    // An empty name means that nothing is hidden, and control() is then not called.
    if (*c.hidden != '\0') w.control(c.hidden).setVisible(false);
    // Done for each row, though only the last one looks at CmdQuit. Unlike hiding, disabling does
    // not take a control out of the search.
    w.button("CmdQuit").setEnabled(false);
    Control* found = controlAt(w.form, c.row, c.col);
    // controlAt gives null when no control covers the cell; the table writes that as an empty
    // name.
    EXPECT_EQ(found != nullptr ? found->name() : std::string(), c.found);
  }
}

TEST(ControlAt, LaterControlsLieOnTop) {
  HeadlessBackend backend;
  Desktop desktop(backend);
  Form& form = desktop.createForm("F", Rect{0, 0, 25, 80});
  const LayoutRow table[] = {
      {ControlKind::Label, "Under", "", 0, 0, 4, 10, 0, "", Color::Black, Color::White},
      {ControlKind::Label, "Over", "", 2, 0, 4, 10, 1, "", Color::Black, Color::White},
  };
  buildControls(form, table);
  // Inside the border, Under covers rows 1 to 4 and Over rows 3 to 6. Row 2 therefore belongs to
  // Under alone, while on rows 3 and 4 both are candidates and the one built later wins.
  EXPECT_EQ(controlAt(form, 2, 1)->name(), "Under");
  EXPECT_EQ(controlAt(form, 3, 1)->name(), "Over");
  EXPECT_EQ(controlAt(form, 4, 1)->name(), "Over");
}

TEST(ControlAt, APartOutsideItsContainerIsNotHit) {
  HeadlessBackend backend;
  Desktop desktop(backend);
  Form& form = desktop.createForm("F", Rect{0, 0, 25, 80});
  const LayoutRow table[] = {
      {ControlKind::Frame, "Box", "", 0, 0, 4, 10, 0, "", Color::Black, Color::White},
      {ControlKind::CheckBox, "Wide", "Box", 0, 0, 1, 20, 1, "x", Color::Black, Color::White},
      {ControlKind::Label, "Edge", "", 0, 70, 1, 20, 2, "", Color::Black, Color::White},
  };
  buildControls(form, table);
  // Box covers columns 1 to 10, so its inside ends at column 9. Wide would reach column 21 but can
  // be hit only up to there; column 10 is Box's border and column 12 lies outside Box altogether.
  EXPECT_EQ(controlAt(form, 2, 9)->name(), "Wide");
  EXPECT_EQ(controlAt(form, 2, 10)->name(), "Box") << "the frame's border covers the rest";
  EXPECT_EQ(controlAt(form, 2, 12), nullptr);
  // Edge starts at column 71 and would run past the screen. Column 78 is the last one inside the
  // window's border.
  EXPECT_EQ(controlAt(form, 1, 78)->name(), "Edge");
  EXPECT_EQ(controlAt(form, 1, 79), nullptr) << "the window's border";
}

TEST(Captions, AmpersandMarksTheAccessKey) {
  // offset counts characters in the displayed text, after the marks are removed, and is -1 when
  // there is no access key. key is then 0, and otherwise an upper case letter.
  struct Case {
    std::string caption;
    std::string text;
    int offset;
    char key;
  };
  // A doubled ampersand stands for one shown character, so "&&&Yes" reads as a literal "&"
  // followed by a marked Y at offset 1. With several marks the first one counts and the others
  // vanish from the text. A lone ampersand at the end stays visible.
  const std::vector<Case> cases = {
      {"&OK", "OK", 0, 'O'},
      {"E&xit", "Exit", 1, 'X'},
      {"A&&B", "A&B", -1, 0},
      {"&&&Yes", "&Yes", 1, 'Y'},
      {"plain", "plain", -1, 0},
      {"two &marks &here", "two marks here", 4, 'M'},
      {"trailing&", "trailing&", -1, 0},
      {"", "", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("caption \"" + c.caption + "\"");
    Caption parsed = parseCaption(c.caption);
    EXPECT_EQ(parsed.text, c.text);
    EXPECT_EQ(parsed.accessOffset, c.offset);
    EXPECT_EQ(accessKeyOf(c.caption), c.key);
  }
}

TEST(WordWrap, BreaksAtBlanksAndCutsLongWords) {
  struct Case {
    std::string text;
    int width;
    Lines lines;
  };
  // Blanks at a break or at the end of the text are dropped, but a leading one before a word is
  // kept. A word wider than the line starts a new line before it is cut, so "ab" stays alone at
  // width 4. Empty text still gives one empty line, while width 0 gives none.
  const std::vector<Case> cases = {
      {"short", 10, {"short"}},
      {" Label Name", 12, {" Label Name"}},
      {"       ", 4, {""}},
      {" Not Active   ", 12, {" Not Active"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 8, {"one two", "three"}},
      {"one  two", 4, {"one", "two"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"ab abcdefghij", 4, {"ab", "abcd", "efgh", "ij"}},
      {"first\nsecond", 20, {"first", "second"}},
      {"", 5, {""}},
      {"x", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" in " + std::to_string(c.width));
    EXPECT_EQ(wordWrap(c.text, c.width), c.lines);
  }
}

TEST(WordWrap, TheHelpTextsNeedTheRowsTheirLabelsAllow) {
  struct Case {
    std::string text;
    int width;
    std::size_t rows;
  };
  const std::vector<Case> cases = {
      {"If you have any experience using the Windows environment then using Varnello will be a "
       "snap!",
       68, 2},
      {"You can use your mouse or the Tab key to cycle through the options on the screen.", 68, 2},
      {"To Load or Delete a label highlight the label name in the box marked Labels *.LBL, then "
       "click on the "
       "Load Label or Delete bullseye, then Click the LOAD or DELETE button on the bottom of the "
       "screen.",
       65, 4},
      {"To print standard mailing labels click the Standard Label Bullseye, or for 2 Part labels "
       "click the 2 "
       "Part Bullseye and you will see the second label window become active. The skipping between "
       "labels "
       "can be adjusted by clicking the Skip Before or skip after buttons.",
       69, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Lines lines = wordWrap(c.text, c.width);
    // The row count must match exactly, and the loop below checks that no line is wider than the
    // label.
    EXPECT_EQ(lines.size(), c.rows);
    for (const auto& line : lines)
      EXPECT_LE(line.size(), static_cast<std::size_t>(c.width)) << line;
  }
}

TEST(MessageBoxLayout, IsCentredWithButtonsOnTheLastInnerRow) {
  struct Case {
    std::string text;
    int style;
    std::string title;
  };
  // The rows include text with no blanks, empty text and a title wider than its text. At 60
  // characters a line, 3000 characters need 50 lines, more than a box may show, so the layout has
  // to limit them.
  const std::vector<Case> cases = {
      {"Error 5", msgbox::OkOnly, "ERROR"},
      {"A file by that name exists. Overwrite it?", msgbox::YesNoCancelDefaultNo, "LOOK OUT!!!"},
      {std::string(300, 'x'), msgbox::OkOnly, "OOPS!"},
      {std::string(3000, 'x'), msgbox::OkOnly, "as tall as a box can be"},
      {"Enter a Filename!, under the Box Marked: Label Name and some more words to make it wrap "
       "around",
       msgbox::YesNoCancelDefaultNo, "ERROR"},
      {"", msgbox::OkOnly, "A title that is rather long for such a small box of text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MessageBox box(c.text, c.style, c.title);
    MessageBoxLayout layout = layoutMessageBox(box);
    const Rect& f = layout.frame;
    // A difference of one is accepted because an odd number of spare cells cannot be split evenly.
    EXPECT_LE(std::abs((f.left) - (ScreenCols - f.left - f.width)), 1) << "centred across";
    EXPECT_LE(std::abs((f.top) - (ScreenRows - f.top - f.height)), 1) << "centred down";
    EXPECT_LE(f.top + f.height, ScreenRows - 1)
        << "on a 24-row terminal too, where it is not moved";
    // The two extra cells are the corners of the border.
    EXPECT_GE(f.width, static_cast<int>(c.title.size()) + 2) << "the title fits the top border";
    // ASSERT is needed because the loop indexes both lists together and buttons[0] is read after
    // it.
    ASSERT_EQ(layout.buttons.size(), box.buttons.size());
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
      const Rect& b = layout.buttons[i];
      // The bottom border is at top + height - 1, so the buttons stand on the row just above it.
      EXPECT_EQ(b.top, f.top + f.height - 2);
      EXPECT_GT(b.left, f.left);
      EXPECT_LT(b.left + b.width, f.left + f.width);
      EXPECT_GE(b.width, static_cast<int>(parseCaption(box.buttons[i].caption).text.size()));
      if (i > 0) {
        // The button before ends at left + width - 1. Being strictly greater than left + width
        // leaves at least one free cell between the two.
        EXPECT_GT(b.left, layout.buttons[i - 1].left + layout.buttons[i - 1].width);
      }
    }
    // The top border and one blank row come before the text.
    EXPECT_EQ(layout.textTop, f.top + 2);
    for (const auto& line : layout.lines) {
      EXPECT_LE(line.size(), 60u);
      EXPECT_LE(layout.textLeft + static_cast<int>(line.size()), f.left + f.width - 1);
    }
    // textTop plus the number of lines is the row after the text. It must lie above the buttons,
    // so at least one blank row separates them.
    EXPECT_LT(layout.textTop + static_cast<int>(layout.lines.size()), layout.buttons[0].top);
  }
}

}  // namespace
}  // namespace varnello
