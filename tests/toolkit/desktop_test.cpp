/*
 * Drives a desktop window through a headless back end and checks what the user would notice: which
 * Clicks were raised, where the focus ended, what a text box holds, how far a list scrolled, what
 * a message box returned. Input is queued first and delivered only when the desktop loop runs, or
 * when a message box or a modal show runs events itself. Message boxes have to be announced with
 * expectBox before they open, or the test fails. Most tests walk a table of cases with a new
 * window per case, while the file list tests share one window and reset it by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/toolkit/test_window.h"
#include "toolkit/core/error.h"
#include "toolkit/forms/geometry.h"

namespace varnello {
namespace {

using testing::TestWindow;
using Names = std::vector<std::string>;

// The window shown, input queued by `queue`, then every event delivered.
struct Shown : TestWindow {
  // Shows the form without modality. The Modality tests start from a plain TestWindow instead,
  // because there showModal has to be the one that shows it.
  Shown() { form.setVisible(true); }
  // The whole of `queue` runs before the first event is delivered, so cell positions worked out
  // inside it are those from before the input. Calls can be repeated on one window: focus, text
  // and a pending mouse press carry over from one run to the next.
  void run(const std::function<void(HeadlessBackend&)>& queue) {
    queue(backend);
    desktop.run();
  }
};

TEST(Keyboard, KeysActOnTheFocusedControl) {
  struct Case {
    const char* what;
    const char* focus;
    std::function<void(HeadlessBackend&)> keys;
    // Names of the controls that raised Click, in order and with repeats: two spaces on ChkUp give
    // the name twice.
    Names clicks;
    const char* focusAfter;
  };
  // A new window starts with OptA chosen in the group OptA, OptB, OptC, which is why Space on OptA
  // raises nothing while Space on OptB does. OptX and OptY form a group of their own in the
  // picture box.
  const std::vector<Case> cases = {
      {"Space presses a command button", "CmdGo", [](auto& b) { b.type(" "); }, {"CmdGo"}, "CmdGo"},
      {"Enter presses a command button",
       "CmdGo",
       [](auto& b) { b.key(Key::Enter); },
       {"CmdGo"},
       "CmdGo"},
      {"Space toggles a check box",
       "ChkUp",
       [](auto& b) { b.type("  "); },
       {"ChkUp", "ChkUp"},
       "ChkUp"},
      {"Enter on a check box does nothing",
       "ChkUp",
       [](auto& b) { b.key(Key::Enter); },
       {},
       "ChkUp"},
      {"Space on the selected option does nothing",
       "OptA",
       [](auto& b) { b.type(" "); },
       {},
       "OptA"},
      {"Space chooses a focused unselected option",
       "OptB",
       [](auto& b) { b.type(" "); },
       {"OptB"},
       "OptB"},
      {"Down chooses the next option", "OptA", [](auto& b) { b.key(Key::Down); }, {"OptB"}, "OptB"},
      {"Right chooses the next option",
       "OptA",
       [](auto& b) { b.key(Key::Right); },
       {"OptB"},
       "OptB"},
      {"Up wraps to the last option", "OptA", [](auto& b) { b.key(Key::Up); }, {"OptC"}, "OptC"},
      {"Left wraps to the last option",
       "OptA",
       [](auto& b) { b.key(Key::Left); },
       {"OptC"},
       "OptC"},
      {"Down walks the group and wraps",
       "OptA",
       [](auto& b) {
         // OptA to OptB to OptC and back to OptA. The last step raises a Click for OptA again,
         // since the choice had left it in between.
         b.key(Key::Down);
         b.key(Key::Down);
         b.key(Key::Down);
       },
       {"OptB", "OptC", "OptA"},
       "OptA"},
      {"arrows stay in the picture box's group",
       "OptX",
       [](auto& b) { b.key(Key::Down); },
       {"OptY"},
       "OptY"},
      {"Tab walks the tab order", "TxtName", [](auto& b) { b.key(Key::Tab); }, {}, "OptA"},
      {"Shift+Tab wraps backwards", "TxtName", [](auto& b) { b.key(Key::BackTab); }, {}, "File1"},
      {"Alt+letter presses a button without taking the focus",
       "TxtName",
       [](auto& b) { b.alt('g'); },
       {"CmdGo"},
       "TxtName"},
      {"Alt+letter chooses an option and focuses it",
       "TxtName",
       [](auto& b) { b.alt('C'); },
       {"OptC"},
       "OptC"},
      {"Alt+letter toggles a check box and focuses it",
       "TxtName",
       [](auto& b) { b.alt('u'); },
       {"ChkUp"},
       "ChkUp"},
      {"Alt+letter of a label does nothing", "CmdGo", [](auto& b) { b.alt('t'); }, {}, "CmdGo"},
      {"Alt+letter that no caption marks does nothing",
       "CmdGo",
       [](auto& b) { b.alt('z'); },
       {},
       "CmdGo"},
      {"keys that mean nothing are ignored",
       "CmdGo",
       [](auto& b) {
         // Down changes the choice among options, but on a command button it neither moves the
         // focus nor presses anything.
         b.key(Key::Escape);
         b.key(Key::Down);
         b.type("x");
       },
       {},
       "CmdGo"},
  };
  // A window per case keeps the chosen option, check box state and focus of one case from reaching
  // the next; the trace names the case when an expectation fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Shown w;
    w.form.setFocus(w.control(c.focus));
    w.run(c.keys);
    EXPECT_EQ(w.clicks, c.clicks);
    EXPECT_EQ(w.focusedName(), c.focusAfter);
  }
}

TEST(Keyboard, ArrowsSkipOptionsThatCannotBeUsed) {
  Shown w;
  // Down from OptA passes over OptB and lands on OptC with a single Click. The option stepped over
  // raises none.
  w.option("OptB").setEnabled(false);
  w.form.setFocus(w.option("OptA"));
  w.run([](auto& b) { b.key(Key::Down); });
  EXPECT_EQ(w.clicks, (Names{"OptC"}));
  EXPECT_TRUE(w.option("OptC").value());
}

TEST(Keyboard, AltLetterOfADisabledControlDoesNothing) {
  Shown w;
  // The button is disabled itself, whereas OptB is out of use only through its frame. Both ways
  // have to silence the Alt letter.
  w.button("CmdGo").setEnabled(false);
  w.control("FrameOpts").setEnabled(false);
  w.run([](auto& b) {
    b.alt('G');
    b.alt('B');
  });
  EXPECT_TRUE(w.clicks.empty());
  // An empty click list would not show a choice that changed without an event, so the value is
  // checked as well.
  EXPECT_TRUE(w.option("OptA").value());
}

TEST(Keyboard, ADisabledFrameStopsTheTabKey) {
  Shown w;
  // With the frame enabled, Tab from TxtName goes to OptA, as the table in the first test shows.
  // Disabling the frame takes its options out of the tab order, so the next stop is OptX.
  w.control("FrameOpts").setEnabled(false);
  w.form.setFocus(w.text("TxtName"));
  w.run([](auto& b) { b.key(Key::Tab); });
  EXPECT_EQ(w.focusedName(), "OptX");
}

TEST(TextBoxKeys, TypingInsertsCp850BytesAfterKeyPress) {
  struct Case {
    const char* what;
    // Typed input is UTF-8, while the box holds one code page 850 byte per character: the two
    // bytes C3 A9 end up as the single byte 82.
    std::string typed;
    std::string text;
    // The codes KeyPress received. A refused character rings the bell and raises no KeyPress at
    // all.
    std::vector<int> keyPresses;
    int bells;
  };
  // The box starts with "abc" and the cursor in front of it, so "Hi" gives "Hiabc". The literal
  // "\x82" is kept apart from "abc" because a hex escape takes in the hex digits that follow it,
  // and a, b and c are hex digits.
  const std::vector<Case> cases = {
      {"plain letters", "Hi", "Hiabc", {'H', 'i'}, 0},
      {"an accented letter becomes its code page 850 byte",
       "\xC3\xA9",
       "\x82"
       "abc",
       {0x82},
       0},
      {"a character code page 850 lacks rings the bell", "\xE4\xB8\xAD", "abc", {}, 1},
      {"Enter raises KeyPress 13 and inserts nothing", "\r", "abc", {13}, 0},
      {"the glyph of a control code is refused, not taken as its key",
       "\xE2\x99\xAA",
       "abc",
       {},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Shown w;
    // setFocus would select "abc" here, and the typed characters would replace it instead of going
    // in front.
    w.form.moveFocus(w.text("TxtName"));  // as a click does: nothing selected
    w.run([&](auto& b) { b.type(c.typed); });
    EXPECT_EQ(w.text("TxtName").text(), c.text);
    EXPECT_EQ(w.keyPresses, c.keyPresses);
    EXPECT_EQ(w.backend.bells(), c.bells);
  }
}

TEST(TextBoxKeys, EditingKeysAndBackspaceWithKeyPress) {
  Shown w;
  w.form.setFocus(w.text("TxtName"));
  w.run([](auto& b) {
    // From "abc": End drops the selection made by setFocus, Backspace leaves "ab", Home and Delete
    // leave "b", and Right puts the cursor after it.
    b.key(Key::End);
    b.key(Key::Backspace);
    b.key(Key::Home);
    b.key(Key::Delete);
    b.key(Key::Right);
    // Switches from inserting to overwriting. Z is typed at the end, where there is nothing to
    // overwrite, and gives "bZ"; two Lefts go back to column 0, where Y replaces b.
    b.key(Key::Insert);
    b.type("Z");
    b.key(Key::Left);
    b.key(Key::Left);
    b.type("Y");
  });
  EXPECT_EQ(w.text("TxtName").text(), "YZ") << "Y overwrote b";
  // Backspace raises KeyPress with code 8, but Delete, Insert, Home, End and the arrows raise
  // none.
  EXPECT_EQ(w.keyPresses, (std::vector<int>{8, 'Z', 'Y'}));
}

TEST(TextBoxKeys, AKeyPressHandlerMayChangeOrSwallowTheKey) {
  Shown w;
  TextBox& box = w.text("TxtName");
  box.setText("");
  // The handler gets the code by reference, and the box acts on what is left in it. Here 'a' (97)
  // becomes 65, 'A'. The 'x' is set to 0, which swallows it, and 0 then falls outside the range of
  // the second test.
  box.onKeyPress = [](int& code) {
    if (code == 'x') code = 0;
    if (code >= 'a' && code <= 'z') code -= 32;
  };
  w.form.setFocus(box);
  w.run([](auto& b) { b.type("axb"); });
  EXPECT_EQ(box.text(), "AB");
}

TEST(TextBoxKeys, TheEnterChainCanMoveTheFocusFromKeyPress) {
  Shown w;
  // Both characters are queued before Enter is handled, so q reaches TxtFramed only because the
  // receiving control is looked up when a key is delivered. Enter itself leaves no character in
  // either box.
  w.text("TxtName").onKeyPress = [&](int& code) {
    if (code == 13) w.form.setFocus(w.text("TxtFramed"));
  };
  w.form.setFocus(w.text("TxtName"));
  w.run([](auto& b) { b.type("\rq"); });
  EXPECT_EQ(w.focusedName(), "TxtFramed");
  EXPECT_EQ(w.text("TxtFramed").text(), "q");
  EXPECT_EQ(w.text("TxtName").text(), "abc");
}

TEST(Mouse, ALeftClickActsOnUsableControls) {
  struct Case {
    const char* what;
    const char* control;
    // Runs on the window already shown, before the click is queued, and puts a control or its
    // container out of use.
    std::function<void(TestWindow&)> prepare;
    Names clicks;
    // "TxtName" stands for an unmoved focus, since a newly shown window has it there.
    const char* focusAfter;
  };
  // Focus and Click are separate results: clicking the option already chosen moves the focus to it
  // but raises nothing, and a text box takes the focus without a Click.
  const std::vector<Case> cases = {
      {"an option is chosen and focused", "OptB", [](TestWindow&) {}, {"OptB"}, "OptB"},
      {"the selected option raises nothing", "OptA", [](TestWindow&) {}, {}, "OptA"},
      {"a check box toggles", "ChkUp", [](TestWindow&) {}, {"ChkUp"}, "ChkUp"},
      {"a command button is pressed", "CmdQuit", [](TestWindow&) {}, {"CmdQuit"}, "CmdQuit"},
      {"a text box takes the focus", "TxtFramed", [](TestWindow&) {}, {}, "TxtFramed"},
      {"a label does nothing", "LblTitle", [](TestWindow&) {}, {}, "TxtName"},
      {"a disabled button does nothing",
       "CmdQuit",
       [](TestWindow& w) { w.button("CmdQuit").setEnabled(false); },
       {},
       "TxtName"},
      {"an option in a disabled frame does nothing",
       "OptB",
       [](TestWindow& w) { w.control("FrameOpts").setEnabled(false); },
       {},
       "TxtName"},
      {"an option in a disabled picture box does nothing",
       "OptY",
       [](TestWindow& w) { w.control("PicBox").setEnabled(false); },
       {},
       "TxtName"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Shown w;
    c.prepare(w);
    w.run([&](HeadlessBackend& b) { b.click(w.control(c.control)); });
    EXPECT_EQ(w.clicks, c.clicks);
    EXPECT_EQ(w.focusedName(), c.focusAfter);
  }
}

TEST(Mouse, AClickInATextBoxPutsTheCursorThere) {
  Shown w;
  TextBox& box = w.text("TxtFramed");
  box.setText("hello world, a long text");
  // The cells that hold the text, in screen coordinates, so adding a column to `left` aims at that
  // character.
  Rect area = textArea(box);
  w.run([&](auto& b) { b.clickCell(area.top, area.left + 4); });
  EXPECT_EQ(box.cursor(), 4);
  // The second click expects character 0 still in the first column, so placing the cursor at 4
  // must not have scrolled the text.
  w.run([&](auto& b) { b.clickCell(area.top, area.left); });
  EXPECT_EQ(box.cursor(), 0);
  w.text("TxtName").setText("ab");
  w.run([&](auto& b) {
    b.clickCell(textArea(w.text("TxtName")).top, textArea(w.text("TxtName")).left + 7);
  });
  EXPECT_EQ(w.text("TxtName").cursor(), 2) << "past the text, the cursor goes to its end";
}

// A press can be taken back by releasing it elsewhere.
TEST(Mouse, AClickIsAPressAndAReleaseOnTheSameControl) {
  struct Case {
    const char* what;
    const char* pressOn;
    const char* releaseOn;
    Names clicks;
    const char* focusAfter;
  };
  // In the dragged cases neither end acts. The focus staying on TxtName shows that a press alone
  // does not move it, not even a press on a text box.
  const std::vector<Case> cases = {
      {"press and release on a button", "CmdGo", "CmdGo", {"CmdGo"}, "CmdGo"},
      {"a button dragged to another button", "CmdGo", "CmdQuit", {}, "TxtName"},
      {"an option dragged to another option", "OptB", "OptC", {}, "TxtName"},
      {"a check box dragged to a label", "ChkUp", "LblTitle", {}, "TxtName"},
      {"a text box dragged to a button", "TxtFramed", "CmdGo", {}, "TxtName"},
      {"a label dragged to a button", "LblTitle", "CmdGo", {}, "TxtName"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Shown w;
    Rect from = screenRect(w.control(c.pressOn));
    Rect to = screenRect(w.control(c.releaseOn));
    w.run([&](HeadlessBackend& b) {
      // Aims at the middle row, one column in from the edge: a height of 3 gives row 1, a height
      // of 1 gives row 0.
      b.press(from.top + from.height / 2, from.left + 1);
      b.release(to.top + to.height / 2, to.left + 1);
    });
    EXPECT_EQ(w.clicks, c.clicks);
    EXPECT_EQ(w.focusedName(), c.focusAfter);
  }
}

TEST(Mouse, APressOrAReleaseAloneDoesNothing) {
  Shown w;
  Rect go = screenRect(w.button("CmdGo"));
  // With no press before it, a release has no control to match and is dropped.
  w.run([&](HeadlessBackend& b) { b.release(go.top + 1, go.left + 1); });
  EXPECT_TRUE(w.clicks.empty());
  // This press stays pending after the run ends. The release two steps further down belongs to it.
  w.run([&](HeadlessBackend& b) { b.press(go.top + 1, go.left + 1); });
  EXPECT_TRUE(w.clicks.empty());
  EXPECT_EQ(w.focusedName(), "TxtName");
  // The button is disabled between press and release.
  w.button("CmdGo").setEnabled(false);
  // Same button as the press, but disabled by now: whether a control can be used has to be checked
  // at the release too.
  w.run([&](HeadlessBackend& b) { b.release(go.top + 1, go.left + 1); });
  EXPECT_TRUE(w.clicks.empty());
}

// Blanks at the end of a line carry no meaning: a click past the last
// character that is not a blank lands right after it.
TEST(Mouse, AClickPastTheTextLandsAfterItsLastNonBlank) {
  struct Case {
    std::string text;
    // Counted in cells from the left edge of the text area; it may lie beyond the text.
    int column;
    int cursor;
  };
  // The cursor goes to the clicked column or to the end of the last non-blank, whichever is less:
  // "AB  " at 3 gives 2, at 1 gives 1. A blank between characters counts as text, so "AB CD" at 2
  // stays 2. A text of blanks alone ends at 0.
  const std::vector<Case> cases = {
      {" ", 0, 0},     {" ", 5, 0},     {"   ", 2, 0}, {"AB  ", 3, 2}, {"AB  ", 1, 1},
      {"AB CD", 2, 2}, {"AB CD", 9, 5}, {" A", 0, 0},  {" A", 1, 1},   {"", 3, 0},
  };
  for (const auto& c : cases) {
    Shown w;
    TextBox& box = w.text("TxtFramed");
    box.setText(c.text);
    Rect area = textArea(box);
    w.run([&](auto& b) { b.clickCell(area.top, area.left + c.column); });
    EXPECT_EQ(box.cursor(), c.cursor) << "\"" << c.text << "\" clicked at " << c.column;
    EXPECT_FALSE(box.selected()) << "a click selects nothing";
  }
}

// The program's SetFocus selects the box's text, so that a value it shows is
// replaced by typing.
TEST(TextBoxKeys, SetFocusSelectsTheTextForTypingOver) {
  struct Case {
    const char* what;
    std::function<void(HeadlessBackend&)> keys;
    std::string text;
  };
  // The box holds "35", fully selected. The first key either uses up the selection or drops it, so
  // with "12" the 1 replaces "35" and the 2 is then added after it.
  const std::vector<Case> cases = {
      {"a character replaces it", [](auto& b) { b.type("5"); }, "5"},
      {"then the next goes after it", [](auto& b) { b.type("12"); }, "12"},
      {"Backspace empties the box", [](auto& b) { b.key(Key::Backspace); }, ""},
      {"Delete empties the box", [](auto& b) { b.key(Key::Delete); }, ""},
      {"Right drops the selection and moves",
       [](auto& b) {
         b.key(Key::Right);
         b.type("5");
       },
       "355"},
      {"End drops the selection",
       [](auto& b) {
         b.key(Key::End);
         b.type("5");
       },
       "355"},
      {"Home drops the selection",
       [](auto& b) {
         b.key(Key::Home);
         b.type("5");
       },
       "535"},
      {"Left drops the selection",
       [](auto& b) {
         // Left goes to the start of the selected text. A single step back from its end would put
         // the 5 between the digits and give "355".
         b.key(Key::Left);
         b.type("5");
       },
       "535"},
      {"Tab away and back selects it again",
       [](auto& b) {
         // TxtName is first in the tab order, so Shift+Tab wraps to File1 and Tab wraps back.
         // Coming back selects "35" again, and the 5 replaces it.
         b.key(Key::BackTab);
         b.key(Key::Tab);
         b.type("5");
       },
       "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Shown w;
    TextBox& box = w.text("TxtName");
    box.setText("35");
    w.form.setFocus(box);
    EXPECT_TRUE(box.selected());
    w.run(c.keys);
    EXPECT_EQ(box.text(), c.text);
    EXPECT_FALSE(box.selected());
  }
}

// Tab and Shift+Tab move the focus into a box as a whole, as SetFocus does:
// its text is selected and typing replaces it. A click puts the cursor where
// it lands, and typing goes in there.
TEST(TextBoxKeys, TabSelectsTheTextAndAClickPlacesTheCursor) {
  struct Case {
    const char* what;
    // Takes the window as well as the back end because moveFocus acts at once, while the key or
    // click is only queued. The starting control is therefore in place before the input arrives.
    std::function<void(TestWindow&, HeadlessBackend&)> into;
    std::string typed;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"Tab from the control before it",
       [](TestWindow& w, HeadlessBackend& b) {
         // CmdQuit comes right before TxtFramed in the tab order and File1 right after it.
         // moveFocus serves only to set the starting point.
         w.form.moveFocus(w.control("CmdQuit"));
         b.key(Key::Tab);
       },
       "HOME", "HOME"},
      {"Shift+Tab from the control after it",
       [](TestWindow& w, HeadlessBackend& b) {
         w.form.moveFocus(w.control("File1"));
         b.key(Key::BackTab);
       },
       "HOME", "HOME"},
      {"a click in the middle of its text",
       [](TestWindow& w, HeadlessBackend& b) {
         w.form.moveFocus(w.control("CmdQuit"));
         const Rect area = textArea(w.text("TxtFramed"));
         // Column 2 of "NONAME.LBL" splits it into "NO" and "NAME.LBL", with XY going in between.
         b.clickCell(area.top, area.left + 2);
       },
       "XY", "NOXYNAME.LBL"},
      {"a click after a Tab selected it",
       [](TestWindow& w, HeadlessBackend& b) {
         w.form.moveFocus(w.control("CmdQuit"));
         b.key(Key::Tab);
         const Rect area = textArea(w.text("TxtFramed"));
         // The click has to drop the selection that Tab made, or XY would replace the whole name.
         // Column 6 is the place just before the dot.
         b.clickCell(area.top, area.left + 6);
       },
       "XY", "NONAMEXY.LBL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w;
    w.form.setVisible(true);
    TextBox& box = w.text("TxtFramed");
    box.setText("NONAME.LBL");
    c.into(w, w.backend);
    // Delivers the way in by itself, so that the focus can be checked before anything is typed.
    w.desktop.run();
    ASSERT_EQ(w.focusedName(), "TxtFramed");
    w.backend.type(c.typed);
    w.desktop.run();
    EXPECT_EQ(box.text(), c.text);
  }
}

TEST(TextBoxKeys, TheSelectionShowsReversedWhileFocused) {
  Shown w;
  TextBox& box = w.text("TxtName");
  box.setText("35");
  w.form.setFocus(box);
  // No input is queued, so the frame has to be painted explicitly before its cells can be read.
  w.desktop.refresh();
  Rect area = textArea(box);
  // Only the two cells of "35" are reversed; the empty cell after the text is not part of the
  // selection.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(w.backend.screen().at(area.top, area.left + i).attrs & AttrReverse) << i;
  }
  EXPECT_FALSE(w.backend.screen().at(area.top, area.left + 2).attrs & AttrReverse);
  w.run([](auto& b) { b.key(Key::End); });
  // End dropped the selection, and the run has already painted the change, so no refresh is needed
  // here.
  EXPECT_FALSE(w.backend.screen().at(area.top, area.left).attrs & AttrReverse);
}

// Gives a file list ten one-byte files in a temporary directory of its own, which is the current
// directory while a test runs. The tests move through entries 0 to 9 with four rows visible, so
// the last possible top entry is 6.
class FileListEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "varnello-desk-XXXXXX").string();
    // mkdtemp creates the directory and writes its real name over the X's in place, which is why
    // it gets the string's own buffer and the path is taken from it afterwards.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    for (int i = 0; i < 10; ++i) std::ofstream(dir_ / testing::numberedName(i)) << "x";
    // Set last, once the files exist and the directory is current. The names are lower case, such
    // as "f2.lbl", so the pattern has to match without regard to case.
    w_.list().setPattern("*.LBL");
  }
  void TearDown() override {
    // The current directory belongs to the whole process. It is put back before the removal so
    // that later tests do not run in a directory that is gone.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::filesystem::path previous_;
  Shown w_;
};

TEST_F(FileListEvents, ArrowKeysMoveTheHighlightAndRaiseClick) {
  struct Case {
    std::function<void(HeadlessBackend&)> keys;
    // Index of the highlighted entry, or -1 when nothing is highlighted.
    int selected;
    // A key raises Click only when it moves the highlight: End followed by Down stays on 9 and
    // counts one.
    std::size_t clicks;
    const char* what;
  };
  // A page is the four visible rows. PageDown with nothing highlighted lands on 4, as if it
  // started from entry 0, and PageUp from 9 lands on 5.
  const std::vector<Case> cases = {
      {[](auto& b) { b.key(Key::Down); }, 0, 1, "Down with nothing highlighted takes the first"},
      {[](auto& b) {
         b.key(Key::Down);
         b.key(Key::Down);
       },
       1, 2, "Down moves on"},
      {[](auto& b) {
         b.key(Key::Down);
         b.key(Key::Up);
       },
       0, 1, "Up at the first entry stays there"},
      {[](auto& b) { b.key(Key::End); }, 9, 1, "End"},
      {[](auto& b) {
         b.key(Key::End);
         b.key(Key::Down);
       },
       9, 1, "Down at the last stays there"},
      {[](auto& b) {
         b.key(Key::End);
         b.key(Key::Home);
       },
       0, 2, "Home"},
      {[](auto& b) { b.key(Key::PageDown); }, 4, 1, "PageDown moves by the four rows"},
      {[](auto& b) {
         b.key(Key::End);
         b.key(Key::PageUp);
       },
       5, 2, "PageUp"},
      {[](auto& b) { b.type(" x"); }, -1, 0, "other keys do nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The window is shared by the cases, so each one starts by removing the highlight. The click
    // list is cleared after that, so nothing the reset might raise is counted.
    w_.list().setFileName("");
    w_.clicks.clear();
    w_.form.setFocus(w_.list());
    w_.run(c.keys);
    EXPECT_EQ(w_.list().selectedIndex(), c.selected);
    EXPECT_EQ(w_.clicks.size(), c.clicks);
  }
}

TEST_F(FileListEvents, AClickOnAnEntryHighlightsItAndTheWheelScrolls) {
  FileListBox& list = w_.list();
  Rect area = listArea(list);
  w_.run([&](auto& b) { b.clickEntry(list, 2); });
  EXPECT_EQ(list.fileName(), "f2.lbl");
  EXPECT_EQ(w_.clicks, (Names{"File1"}));
  EXPECT_EQ(w_.focusedName(), "File1");

  // False turns the wheel down and true turns it up, by three rows: the top goes from 0 to 3 here
  // and back to 0 below. Entry 2 is then out of view but stays highlighted.
  w_.run([&](auto& b) { b.wheel(area.top, area.left, false); });
  EXPECT_EQ(list.topIndex(), 3);
  EXPECT_EQ(list.selectedIndex(), 2) << "the wheel leaves the highlight";
  w_.run([&](auto& b) { b.clickEntry(list, 4); });
  EXPECT_EQ(list.fileName(), "f4.lbl");
  w_.run([&](auto& b) { b.wheel(area.top, area.left, true); });
  EXPECT_EQ(list.topIndex(), 0);

  w_.clicks.clear();
  // One row above the first entry.
  w_.run([&](auto& b) { b.clickCell(area.top - 1, area.left); });
  EXPECT_TRUE(w_.clicks.empty()) << "the border is no entry";
}

TEST_F(FileListEvents, ClicksOnTheScrollBarScrollAndLeaveTheHighlight) {
  FileListBox& list = w_.list();
  Rect area = listArea(list);
  ASSERT_EQ(area.height, 4);
  const int bar = area.left + area.width;  // the right border
  // Highlights an entry that the scrolling must leave alone. Its Click is then cleared so that the
  // final check sees only what the bar does.
  w_.run([&](auto& b) { b.clickEntry(list, 1); });
  w_.clicks.clear();

  struct Step {
    int row;
    int top;
    const char* what;
  };
  // The steps build on each other and must stay in this order. Rows 0 and 3 are the arrows, rows 1
  // and 2 the track. At top 0 the thumb is in row 1, so row 2 pages down by four to 4; the thumb
  // is then in row 2, so row 1 pages back to 0.
  const std::vector<Step> steps = {
      {area.top + 3, 1, "the down arrow scrolls by one"},
      {area.top, 0, "the up arrow scrolls back"},
      {area.top, 0, "the up arrow at the top stays"},
      {area.top + 2, 4, "the track below the thumb pages down"},
      {area.top + 1, 0, "the track above the thumb pages up"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // The bar acts on the press; the release adds nothing.
    w_.run([&](auto& b) { b.press(step.row, bar); });
    EXPECT_EQ(list.topIndex(), step.top);
    w_.run([&](auto& b) { b.release(step.row, bar); });
    EXPECT_EQ(list.topIndex(), step.top);
    EXPECT_EQ(list.selectedIndex(), 1);
  }
  EXPECT_TRUE(w_.clicks.empty()) << "scrolling raises no Click";
}

TEST(Modality, ShowingAnotherWindowWhileOneIsModalFailsWith401) {
  TestWindow w;
  Form& other = w.desktop.createForm("FrmOther", Rect{2, 2, 10, 40});
  w.desktop.showModal(w.form);  // no input: returns with the window still modal
  EXPECT_EQ(w.desktop.modalForm(), &w.form);
  // A plain try block rather than EXPECT_THROW, because the number the error carries has to be
  // checked too.
  try {
    other.setVisible(true);
    ADD_FAILURE() << "another window was shown";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 401);
  }
  // The refused show must leave no trace: the other window is still hidden.
  EXPECT_FALSE(other.visible());
  w.form.setVisible(false);
  EXPECT_EQ(w.desktop.modalForm(), nullptr) << "hiding the modal window ends its modal state";
  other.setVisible(true);
  EXPECT_TRUE(other.visible());
  w.form.setVisible(true);
  EXPECT_EQ(w.desktop.modalForm(), nullptr) << "shown again without modality";
}

TEST(Modality, ShowModalReturnsWhenTheWindowIsHiddenAndEventsGoOn) {
  TestWindow w;
  Form& other = w.desktop.createForm("FrmOther", Rect{2, 2, 10, 40});
  w.button("CmdGo").onClick = [&] { other.setVisible(true); };  // refused: 401
  w.button("CmdQuit").onClick = [&] {
    // Hiding comes first because it ends the modal state. In the other order, showing FrmOther
    // would be refused with 401.
    w.form.setVisible(false);
    other.setVisible(true);
  };
  // The 401 thrown in CmdGo's handler is not caught there, so the loop shows it as an error box.
  // The scripted Ok answers it without using up queued input.
  w.backend.expectBox("ERROR", msgbox::Ok);
  w.backend.click(w.button("CmdGo"));
  w.backend.click(w.button("CmdQuit"));
  // Queued behind the click that hides the window, so showModal has to return with this still
  // waiting. The later run picks it up and ends with 128 + 15 = 143.
  w.backend.quit();
  w.desktop.showModal(w.form);
  EXPECT_TRUE(other.visible());
  EXPECT_FALSE(w.form.visible());
  EXPECT_EQ(w.desktop.modalForm(), nullptr);
  ASSERT_EQ(w.backend.boxesShown().size(), 1u);
  EXPECT_EQ(w.backend.boxesShown()[0].text, "Error 401");
  EXPECT_TRUE(w.backend.inputPending()) << "the modal show returned before the rest of the input";
  EXPECT_EQ(w.desktop.visibleForm(), &other);
  w.desktop.run();
  EXPECT_TRUE(w.desktop.ended());
  EXPECT_EQ(w.desktop.exitCode(), 143) << "ended by SIGTERM";
}

TEST(ErrorTrap, AnErrorThatEscapesAHandlerIsShownAndTheLoopGoesOn) {
  Shown w;
  int presses = 0;
  w.button("CmdGo").onClick = [&] {
    ++presses;
    throw Error(53);
  };
  // Without a scripted answer the box waits for queued input, here the Enter; the second box is
  // answered at once.
  w.backend.expectBox("ERROR", std::nullopt);
  w.backend.expectBox("ERROR", msgbox::Ok);
  w.run([&](auto& b) {
    b.click(w.button("CmdGo"));
    b.key(Key::Enter);  // answers the box
    b.click(w.button("CmdGo"));
  });
  // A count of 2 also shows that Enter went to the box. Had it reached CmdGo, the handler would
  // have run a third time.
  EXPECT_EQ(presses, 2) << "the second press still reaches the handler";
  ASSERT_EQ(w.backend.boxesShown().size(), 2u);
  EXPECT_EQ(w.backend.boxesShown()[0].text, "Error 53");
  EXPECT_EQ(w.backend.boxesShown()[0].style, msgbox::OkOnly);
}

TEST(ErrorTrap, AnUnexpectedBoxFailsTheTest) {
  Shown w;
  // No box was announced, so the back end throws InputExhausted from inside the handler. That
  // exception has to pass through the error trap and out of run, or a surprise box would go
  // unnoticed.
  w.button("CmdGo").onClick = [&] { w.desktop.messageBox("Surprise", msgbox::OkOnly, "OOPS!"); };
  w.backend.click(w.button("CmdGo"));
  try {
    w.desktop.run();
    ADD_FAILURE() << "the box was let through";
  } catch (const InputExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("OOPS!"), std::string::npos) << e.what();
  }
}

TEST(ErrorTrap, AnyOtherExceptionPropagates) {
  Shown w;
  // Only Error is turned into a box. A std::logic_error leaves run and reaches the caller.
  w.button("CmdGo").onClick = [] { throw std::logic_error("bug"); };
  w.backend.click(w.button("CmdGo"));
  EXPECT_THROW(w.desktop.run(), std::logic_error);
}

// Styles and results are written as plain numbers: 259 is Yes, No and Cancel starting on No, 4 is
// Yes and No starting on No, 0 is OK alone. The results are 1 for OK, 2 for Cancel, 6 for Yes and
// 7 for No.
struct BoxCase {
  const char* what;
  int style;
  std::function<void(HeadlessBackend&)> keys;
  int result;
};

TEST(MessageBoxes, KeysAndClicksPressTheButtons) {
  const MessageBox yesNo("Sure?", msgbox::YesNoCancelDefaultNo, "WARNING");
  const MessageBox ok("Done", msgbox::OkOnly, "WARNING");
  // The clicks aim at these layouts, but the loop below opens its box with the text "text". The
  // texts used here must therefore put the buttons in the same cells as that one does.
  const MessageBoxLayout yesNoLayout = layoutMessageBox(yesNo);
  const MessageBoxLayout okLayout = layoutMessageBox(ok);
  const std::vector<BoxCase> cases = {
      {"Enter presses the default No", 259, [](auto& b) { b.key(Key::Enter); }, 7},
      {"Space presses the default No", 259, [](auto& b) { b.type(" "); }, 7},
      {"Y presses Yes", 259, [](auto& b) { b.type("Y"); }, 6},
      {"y presses Yes", 259, [](auto& b) { b.type("y"); }, 6},
      {"Alt+Y presses Yes", 259, [](auto& b) { b.alt('y'); }, 6},
      {"N presses No", 259, [](auto& b) { b.type("n"); }, 7},
      {"Esc gives Cancel", 259, [](auto& b) { b.key(Key::Escape); }, 2},
      {"Tab then Enter presses Cancel", 259,
       [](auto& b) {
         // The focus starts on No, button 1, so one Tab reaches Cancel and one Left reaches Yes.
         b.key(Key::Tab);
         b.key(Key::Enter);
       },
       2},
      {"Left then Enter presses Yes", 259,
       [](auto& b) {
         b.key(Key::Left);
         b.key(Key::Enter);
       },
       6},
      {"Right twice wraps to Yes", 259,
       [](auto& b) {
         // From No to Cancel, then past the last button round to Yes.
         b.key(Key::Right);
         b.key(Key::Right);
         b.key(Key::Enter);
       },
       6},
      {"other keys are ignored", 259,
       [](auto& b) {
         b.type("q");
         b.key(Key::Down);
         b.key(Key::Enter);
       },
       7},
      {"a click on Yes", 259,
       [&](auto& b) { b.clickCell(yesNoLayout.buttons[0].top, yesNoLayout.buttons[0].left); }, 6},
      {"a click on Cancel", 259,
       [&](auto& b) {
         const Rect& r = yesNoLayout.buttons[2];
         // The last column of the button, to check that its right edge still counts as part of it.
         b.clickCell(r.top, r.left + r.width - 1);
       },
       2},
      {"a press on Yes released on No does nothing", 259,
       [&](auto& b) {
         const Rect& yes = yesNoLayout.buttons[0];
         const Rect& no = yesNoLayout.buttons[1];
         b.press(yes.top, yes.left);
         b.release(no.top, no.left);
         // Escape closes the box that the drag should have left open. A result of 6 or 7 would
         // mean that the press or the release had chosen a button.
         b.key(Key::Escape);
       },
       2},
      {"a release alone does nothing", 259,
       [&](auto& b) {
         const Rect& yes = yesNoLayout.buttons[0];
         b.release(yes.top, yes.left);
         b.key(Key::Escape);
       },
       2},
      {"a click beside the buttons does nothing", 259,
       [&](auto& b) {
         b.clickCell(yesNoLayout.frame.top, yesNoLayout.frame.left);
         b.key(Key::Enter);
       },
       7},
      {"Enter presses OK", 0, [](auto& b) { b.key(Key::Enter); }, 1},
      {"Esc in an OK box gives OK", 0, [](auto& b) { b.key(Key::Escape); }, 1},
      {"Alt+O presses OK", 0, [](auto& b) { b.alt('o'); }, 1},
      {"a click on OK", 0,
       [&](auto& b) { b.clickCell(okLayout.buttons[0].top, okLayout.buttons[0].left); }, 1},
      {"the end of the program cancels", 259, [](auto& b) { b.quit(); }, 2},
      {"Esc in a Yes/No box gives No", 4, [](auto& b) { b.key(Key::Escape); }, 7},
      {"Enter in a Yes/No box presses the default No", 4, [](auto& b) { b.key(Key::Enter); }, 7},
      {"Y in a Yes/No box presses Yes", 4, [](auto& b) { b.type("y"); }, 6},
      {"Left then Enter in a Yes/No box presses Yes", 4,
       [](auto& b) {
         b.key(Key::Left);
         b.key(Key::Enter);
       },
       6},
      {"the end of the program in a Yes/No box answers No", 4, [](auto& b) { b.quit(); }, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Shown w;
    w.backend.expectBox("WARNING", std::nullopt);
    // Input is queued before the box opens, because messageBox does not return until it has an
    // answer.
    c.keys(w.backend);
    EXPECT_EQ(w.desktop.messageBox("text", c.style, "WARNING"), c.result);
    EXPECT_EQ(w.desktop.openMessageBox(), nullptr) << "the box is closed";
    EXPECT_TRUE(w.backend.allBoxesShown());
  }
}

TEST(MessageBoxes, AScriptedAnswerReturnsAtOnceAndIsRecorded) {
  Shown w;
  // With an answer given here the box needs no key or click, but it is still recorded with its
  // text and style.
  w.backend.expectBox("LOOK OUT!!!", msgbox::Yes);
  EXPECT_EQ(w.desktop.messageBox("Overwrite?", msgbox::YesNoCancelDefaultNo, "LOOK OUT!!!"),
            msgbox::Yes);
  ASSERT_EQ(w.backend.boxesShown().size(), 1u);
  EXPECT_EQ(w.backend.boxesShown()[0].text, "Overwrite?");
  EXPECT_EQ(w.backend.boxesShown()[0].style, msgbox::YesNoCancelDefaultNo);
}

TEST(MessageBoxes, ABoxWithAnotherTitleThanExpectedFails) {
  Shown w;
  w.backend.expectBox("ERROR", msgbox::Ok);
  // A box with the wrong title ends in the same exception as a box that nobody announced.
  EXPECT_THROW(w.desktop.messageBox("x", msgbox::OkOnly, "OOPS!"), InputExhausted);
}

TEST(MessageBoxes, InputRunningOutWhileABoxWaitsFails) {
  Shown w;
  w.backend.expectBox("ERROR", std::nullopt);
  EXPECT_THROW(w.desktop.messageBox("x", msgbox::OkOnly, "ERROR"), InputExhausted);
  // The box must also be taken down when messageBox is left by an exception, not only when it is
  // answered.
  EXPECT_EQ(w.desktop.openMessageBox(), nullptr);
}

TEST(MessageBoxes, TheWindowBelowGetsNoInputAndKeepsItsFocus) {
  Shown w;
  w.form.setFocus(w.button("CmdQuit"));
  w.backend.expectBox("WARNING", std::nullopt);
  // These events are meant for the window but arrive while the box is up. The click on CmdGo hits
  // no button of the box, Tab moves from No to Cancel inside it, Alt+G matches none of its
  // captions, and Escape closes it.
  w.backend.click(w.button("CmdGo"));
  w.backend.key(Key::Tab);
  w.backend.alt('g');
  w.backend.key(Key::Escape);
  EXPECT_EQ(w.desktop.messageBox("text", msgbox::YesNoCancelDefaultNo, "WARNING"), msgbox::Cancel);
  EXPECT_TRUE(w.clicks.empty());
  EXPECT_EQ(w.focusedName(), "CmdQuit");
}

TEST(MessageBoxes, AYesNoBoxHasTwoButtonsAndStartsOnNo) {
  const MessageBox box("Stop printing?", msgbox::YesNo, "WARNING");
  ASSERT_EQ(box.buttons.size(), 2u);
  EXPECT_EQ(box.buttons[0].caption, "&Yes");
  EXPECT_EQ(box.buttons[1].caption, "&No");
  EXPECT_EQ(box.focusedButton, 1);
  // With no Cancel button the box falls back to No, which is also what Escape and the end of the
  // program return for it.
  EXPECT_EQ(box.cancelResult(), msgbox::No);
}

TEST(MessageBoxes, TheBoxStartsOnItsDefaultButton) {
  EXPECT_EQ(MessageBox("t", msgbox::YesNoCancelDefaultNo, "T").focusedButton, 1);
  EXPECT_EQ(MessageBox("t", msgbox::YesNoCancelDefaultNo, "T").cancelResult(), msgbox::Cancel);
  EXPECT_EQ(MessageBox("t", msgbox::OkOnly, "T").cancelResult(), msgbox::Ok);
}

// A program a signal ends exits with 128 plus its number, as shells expect.
TEST(Loop, QuitEndsTheProgramWith128PlusTheSignal) {
  const std::vector<std::pair<int, int>> cases = {{1, 129}, {2, 130}, {3, 131}, {15, 143}};
  for (const auto& [signal, status] : cases) {
    Shown w;
    w.backend.quit(signal);
    // Queued after the signal, so it must stay undelivered.
    w.backend.click(w.button("CmdGo"));
    w.desktop.run();
    EXPECT_TRUE(w.desktop.ended());
    EXPECT_EQ(w.desktop.exitCode(), status) << "signal " << signal;
    EXPECT_TRUE(w.clicks.empty()) << "nothing is delivered after the end";
  }
}

TEST(Loop, QuitWhileAMessageBoxIsUpEndsWithTheSignalsStatus) {
  Shown w;
  w.backend.expectBox("WARNING", std::nullopt);
  w.backend.quit(2);
  // The two 2s are unrelated: quit got signal 2, which makes the exit code 128 + 2 = 130, while
  // the box returns 2 because it was cancelled.
  EXPECT_EQ(w.desktop.messageBox("text", msgbox::YesNoCancelDefaultNo, "WARNING"), 2);
  EXPECT_EQ(w.desktop.exitCode(), 130);
}

TEST(Loop, EndProgramFromAHandlerStopsTheLoop) {
  Shown w;
  // The status is used as it stands, without the 128 that a signal adds.
  w.button("CmdGo").onClick = [&] { w.desktop.endProgram(3); };
  w.backend.click(w.button("CmdGo"));
  w.backend.click(w.button("CmdQuit"));
  w.desktop.run();
  EXPECT_EQ(w.desktop.exitCode(), 3);
  // CmdGo was pressed but is missing here too, because the handler set above replaced the one that
  // records names.
  EXPECT_EQ(w.clicks, Names{});
  EXPECT_TRUE(w.backend.inputPending());
}

TEST(Loop, PaintsOnlyWhenSomethingChanged) {
  Shown w;
  w.desktop.refresh();
  int frames = w.backend.framesPresented();
  EXPECT_EQ(frames, 1);
  // Nothing changed since the last frame, so this refresh presents none. The new caption below
  // makes the next one paint again.
  w.desktop.refresh();
  EXPECT_EQ(w.backend.framesPresented(), frames);
  w.button("CmdGo").setCaption("&Went");
  w.desktop.refresh();
  EXPECT_EQ(w.backend.framesPresented(), frames + 1);
  w.desktop.setProgress("Printing...");
  EXPECT_EQ(w.backend.framesPresented(), frames + 2) << "the progress line goes out at once";
  EXPECT_EQ(w.desktop.progress(), std::optional<std::string>("Printing..."));
}

TEST(Loop, TheScreenShowsTheVisibleWindow) {
  Shown w;
  w.desktop.refresh();
  // The caption is looked for in the button's second row.
  Rect r = screenRect(w.button("CmdGo"));
  EXPECT_NE(w.backend.row(r.top + 1).find("Go"), std::string::npos) << w.backend.row(r.top + 1);
}

}  // namespace
}  // namespace varnello
