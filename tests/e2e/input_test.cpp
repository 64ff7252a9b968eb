#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

constexpr const char* kLines[] = {"Text1", "Text2", "Text3", "Text4", "Text5"};
constexpr const char* kToLines[] = {"Text6", "Text7", "Text8", "Text9", "Text10"};

::testing::AssertionResult focusOn(ProgramRun& run, const std::string& name) {
  TmuxSession& tmux = run.session();
  return run.until([&](const Screen& s) { return showsFocus(s, tmux.cursor(), run.main(), name); },
                   "the focus on " + name);
}

void twentyLabelFiles(const TempDir& dir) {
  for (int i = 0; i < 20; ++i) {
    std::string name = std::string(1, static_cast<char>('A' + i)) + ".LBL";
    writeFile(dir.file(name), std::string(420, ' '));
  }
}

// Tab walks the controls that can take the focus, in tab order, and comes
// round again; the To lines join the walk only once 2 Part is chosen.
TEST(EndToEndInput, TabWalksTheUsableControlsAndTheToLinesOnlyForTwoPart) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  ASSERT_TRUE(focusOn(run, "File1"));

  std::vector<std::string> walk{"TxtLblName", "CmdOk", "CmdExit", "BtnStdLabel", "BtnLoad"};
  walk.insert(walk.end(), std::begin(kLines), std::end(kLines));
  walk.push_back("File1");
  for (const auto& name : walk) {
    tmux.key("Tab");
    ASSERT_TRUE(focusOn(run, name));
  }
  // Backwards from File1 the last stop is Text5.
  tmux.key("BTab");
  ASSERT_TRUE(focusOn(run, "Text5"));
  tmux.key("Tab");
  ASSERT_TRUE(focusOn(run, "File1"));

  // A click on a To line while PicToInfo is disabled leaves the focus where
  // it was, and what is typed goes there, not into the To line.
  run.click("Text2");
  ASSERT_TRUE(focusOn(run, "Text2"));
  run.click("Text7");
  tmux.text("two");
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        return shownText(s, run.main(), "Text2").find("two") != std::string::npos;
      },
      "\"two\" in Text2"));
  EXPECT_TRUE(showsFocus(tmux.screen(), tmux.cursor(), run.main(), "Text2"));
  EXPECT_EQ(run.textOf("Text7"), "");

  // 2 Part: the To lines take clicks and typing and join the Tab walk.
  run.click("Btn2Part");
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return isSelected(s, run.main(), "Btn2Part"); }, "2 Part"));
  EXPECT_TRUE(run.untilText("To:"));
  run.click("Text7");
  ASSERT_TRUE(focusOn(run, "Text7"));
  tmux.text("seven");
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        return shownText(s, run.main(), "Text7").find("seven") != std::string::npos;
      },
      "\"seven\" in Text7"));
  run.click("Text5");
  ASSERT_TRUE(focusOn(run, "Text5"));
  for (const char* name : kToLines) {
    tmux.key("Tab");
    ASSERT_TRUE(focusOn(run, name));
  }
  // The Enter chain: from Text10 back to Text1, from Text5 on to Text6.
  tmux.key("Enter");
  ASSERT_TRUE(focusOn(run, "Text1"));
  run.click("Text5");
  ASSERT_TRUE(focusOn(run, "Text5"));
  tmux.key("Enter");
  ASSERT_TRUE(focusOn(run, "Text6"));
}

// Every usable control answers the mouse: each command option arms its
// command, the print frame's controls work once Print is chosen, Cancel
// resets, the file list takes clicks, arrow keys and the wheel.
TEST(EndToEndInput, MouseAndKeysReachEveryUsableControl) {
  ProgramRun run(twentyLabelFiles);
  TmuxSession& tmux = run.session();
  const LayoutCells& main = run.main();
  ASSERT_TRUE(run.untilMainWindow());

  auto captionIs = [&](const std::string& name, const std::string& caption) {
    return run.until([&](const Screen& s) { return buttonCaption(s, main, name) == caption; },
                     name + " reading \"" + caption + "\"");
  };
  auto selected = [&](const std::string& name) {
    return run.until([&](const Screen& s) { return isSelected(s, main, name); },
                     name + " selected");
  };

  struct Arming {
    const char* option;
    const char* caption;
  };
  for (const Arming& a :
       {Arming{"BtnSave", "Save"}, Arming{"BtnClear", "Clear"}, Arming{"BtnDelete", "Delete"},
        Arming{"BtnFontMenu", "Font Menu"}, Arming{"BtnHelp", "Help"},
        Arming{"BtnDefault", "Default"}, Arming{"BtnLoad", "Load"}}) {
    SCOPED_TRACE(a.option);
    run.click(a.option);
    ASSERT_TRUE(selected(a.option));
    ASSERT_TRUE(captionIs("CmdOk", a.caption));
  }

  // Keyboard in the option group: the arrows select as a click would.
  tmux.key("Down");
  ASSERT_TRUE(selected("BtnSave"));
  ASSERT_TRUE(captionIs("CmdOk", "Save"));
  tmux.key("Up");
  ASSERT_TRUE(selected("BtnLoad"));

  // Print opens the frame: its check boxes tick, its text box takes a count.
  run.click("BtnPrint");
  ASSERT_TRUE(captionIs("CmdOk", "Print"));
  ASSERT_TRUE(captionIs("CmdExit", "Cancel"));
  run.click("ChkUcase");
  ASSERT_TRUE(run.until([&](const Screen& s) { return isTicked(s, main, "ChkUcase"); },
                        "Upper Case ticked"));
  tmux.key("Space");
  ASSERT_TRUE(run.until([&](const Screen& s) { return !isTicked(s, main, "ChkUcase"); },
                        "Upper Case cleared by Space"));
  run.click("ChkNoPunc");
  ASSERT_TRUE(run.until([&](const Screen& s) { return isTicked(s, main, "ChkNoPunc"); },
                        "No Punctutaion ticked"));
  run.click("TxtHowMany");
  tmux.text("12");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "TxtHowMany") == "12"; },
                        "12 copies"));
  run.click("CmdExit");  // Cancel
  ASSERT_TRUE(captionIs("CmdExit", "Exit"));
  ASSERT_TRUE(captionIs("CmdOk", "Load"));
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        return !isTicked(s, main, "ChkNoPunc") && shownText(s, main, "TxtHowMany").empty();
      },
      "the print options reset"));
  // The frame is disabled again: a click on a check box does nothing.
  run.click("ChkUcase");
  tmux.settle();
  EXPECT_FALSE(isTicked(tmux.screen(), main, "ChkUcase"));

  // The label type options.
  run.click("Btn2Part");
  ASSERT_TRUE(run.untilText("From:"));
  run.click("BtnStdLabel");
  ASSERT_TRUE(run.untilText("Standard Label"));

  // The file list: a click puts the entry into the label name; the arrow
  // keys move the highlight and do the same; the wheel scrolls.
  std::vector<std::string> firstPage = listEntries(tmux.screen(), main, "File1");
  ASSERT_EQ(firstPage.size(), 11u) << tmux.screenText();
  EXPECT_EQ(firstPage.front(), "A.LBL");
  Rect list = main.rect("File1");
  tmux.click(list.top + 3, list.left + 2);
  ASSERT_TRUE(run.until(
      [&](const Screen& s) { return shownText(s, main, "TxtLblName") == "C.LBL"; }, "C.LBL named"));
  tmux.key("Down");
  ASSERT_TRUE(run.until(
      [&](const Screen& s) { return shownText(s, main, "TxtLblName") == "D.LBL"; }, "D.LBL named"));
  tmux.wheel(list.top + 5, list.left + 2, false);
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return listEntries(s, main, "File1").front() != "A.LBL"; },
                "the list scrolled by the wheel"));
  tmux.wheel(list.top + 5, list.left + 2, true);
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return listEntries(s, main, "File1").front() == "A.LBL"; },
                "the list scrolled back"));

  // The label name box takes the cursor and typing.
  run.replaceText("TxtLblName", "HOME");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "TxtLblName") == "HOME"; },
                        "HOME typed"));

  // Skip Before (2 Part only): its message, then its box takes the value.
  run.click("Btn2Part");
  ASSERT_TRUE(run.untilText("From:"));
  run.click("BtnSkipBefore");
  ASSERT_TRUE(run.untilMessage(
      "Try as is before changing, default settings make work, Type in the number of lines to skip "
      "then click Ok, All changes are saved!!!"));
  tmux.key("Enter");
  ASSERT_TRUE(captionIs("CmdOk", "Ok"));
  ASSERT_TRUE(focusOn(run, "TxtSkipBefore"));
  run.click("BtnSkipAfter");
  ASSERT_TRUE(run.untilText("Try as is"));
  run.answer("OK");
  ASSERT_TRUE(focusOn(run, "TxtSkipAfter"));

  // Alt and the marked letter press a button: OK, now "&Help", shows the
  // help window, whose focused button Enter presses.
  run.click("BtnHelp");
  ASSERT_TRUE(captionIs("CmdOk", "Help"));
  tmux.key("M-h");
  ASSERT_TRUE(run.untilText("[Varnello Help]"));
  tmux.key("Enter");
  ASSERT_TRUE(run.untilMainWindow());
  EXPECT_TRUE(isSelected(tmux.screen(), main, "BtnHelp"));
  EXPECT_FALSE(tmux.ended());
}

// A character without a code page 850 byte rings the bell and is left out;
// broken and unknown input sequences are swallowed, and the program goes on.
TEST(EndToEndInput, RefusedCharactersAndJunkSequencesChangeNothing) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  const LayoutCells& main = run.main();
  ASSERT_TRUE(run.untilMainWindow());

  run.replaceText("Text1", "");
  tmux.text("a中b");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "Text1") == "ab"; },
                        "ab in Text1"));
  EXPECT_TRUE(tmux.waitForBells(1)) << "no bell for the refused character";
  // Code page 850 has these: they go in as typed.
  tmux.text("éÆ£");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "Text1") == "abéÆ£"; },
                        "abéÆ£ in Text1"));

  run.click("Text3");
  ASSERT_TRUE(focusOn(run, "Text3"));
  tmux.settle();
  Screen before = tmux.screen();
  int bellsBefore = tmux.bells();
  const std::vector<std::string> junk = {
      "\x1b[<0;5M",                        // a mouse report without its row
      "\x1b[<;;M",                         // one without numbers
      "\x1b[<0;99999999999999999999;3M",   // a column past any integer
      "\x1b[<0;0;0M",                      // cell 0, which does not exist
      "\x1b[<0;200;100M\x1b[<0;200;100m",  // outside the screen
      "\x1b[99999999999999999999~",        // an unknown key number
      "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31;32;"
      "33q",
      "\x1b[?1;2$y",           // a report nobody asked for
      "\x1b[M",                // an X10 report cut short
      "\xff\xfe\x80\xc0\xaf",  // bytes that are no UTF-8
      "\xe4\xb8",              // a character cut short
  };
  for (const auto& bytes : junk) tmux.raw(bytes);
  tmux.settle();
  EXPECT_FALSE(tmux.ended());
  EXPECT_EQ(withoutFocusBorders(tmux.screen()), withoutFocusBorders(before))
      << "the junk changed the screen";

  // Still answering: typing goes where the focus is.
  tmux.text("alive");
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        return shownText(s, main, "Text3").find("alive") != std::string::npos;
      },
      "alive in Text3"));
  EXPECT_EQ(shownText(tmux.screen(), main, "Text1"), "abéÆ£");
  EXPECT_EQ(tmux.bells(), bellsBefore) << "the junk rang the bell";
}

// Replies a terminal sends (OSC, DCS, APC, PM, SOS strings) and C1 controls,
// typed or pasted into a label line, leave no text in it; Ctrl+S and Ctrl+Q
// are no flow control that would freeze the screen.
TEST(EndToEndInput, ControlStringsC1ControlsAndCtrlSLeaveTheLineAsItWas) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  const LayoutCells& main = run.main();
  ASSERT_TRUE(run.untilMainWindow());
  run.replaceText("Text1", "ab");
  tmux.key("End");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "Text1") == "ab"; },
                        "ab in Text1"));
  const std::vector<std::string> strings = {
      "\x1b]11;rgb:0000/0000/0000\x1b\\",  // OSC, ended by ST
      "\x1b]0;window title\x07",           // OSC, ended by BEL
      "\x1bP1$r0m\x1b\\",                  // DCS
      "\x1b_Gi=31;OK\x1b\\",               // APC
      "\x1b^private\x1b\\",                // PM
      "\x1bXstring\x1b\\",                 // SOS
      "\xc2\x9d"
      "0;eight-bit\xc2\x9c",       // 8-bit OSC and ST
      "\xc2\x85\xc2\x84\xc2\x9c",  // C1 controls
  };
  for (const auto& bytes : strings) tmux.raw(bytes);
  tmux.key("C-s");
  tmux.text("c");
  tmux.key("C-q");
  tmux.text("d");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "Text1") == "abcd"; },
                        "abcd in Text1"));
}

// A click acts on release: a press dragged off its control and released on
// another is taken back, and nothing is chosen.
TEST(EndToEndInput, APressDraggedToAnotherControlSelectsNothing) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  const LayoutCells& main = run.main();
  ASSERT_TRUE(run.untilMainWindow());
  auto sgr = [](CellPos at, char final) {
    return "\x1b[<0;" + std::to_string(at.col + 1) + ";" + std::to_string(at.row + 1) + final;
  };
  tmux.raw(sgr(main.clickCell("BtnSave"), 'M'));
  tmux.raw(sgr(main.clickCell("BtnClear"), 'm'));
  tmux.settle();
  Screen after = tmux.screen();
  EXPECT_TRUE(isSelected(after, main, "BtnLoad"));
  EXPECT_FALSE(isSelected(after, main, "BtnSave"));
  EXPECT_FALSE(isSelected(after, main, "BtnClear"));
  EXPECT_TRUE(after.contains("   OK    ")) << after.all();
  // Press and release on the same option is a click.
  run.click("BtnClear");
  ASSERT_TRUE(run.until([&](const Screen& s) { return isSelected(s, main, "BtnClear"); },
                        "Clear selected"));
}

}  // namespace
}  // namespace varnello::e2e
