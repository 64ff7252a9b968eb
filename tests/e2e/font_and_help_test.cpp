#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

::testing::AssertionResult printedIs(ProgramRun& run, const std::string& expected) {
  run.session().waitFor([&](const Screen&) { return run.printed().size() >= expected.size(); },
                        std::chrono::seconds(5));
  std::string actual = run.printed();
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the printer got " << hexBytes(actual) << "\nexpected " << hexBytes(expected);
}

// The colours of a caption's first cell: what tells enabled from disabled.
std::pair<int, int> colours(const Screen& s, const LayoutCells& cells, const char* name) {
  CellPos at = cells.at(name);
  const ScreenCell& c = s.at(at.row, at.col + 4);
  return {c.fg, c.bg};
}

// Font Menu while a print is armed: presses of "Set Font " reach the
// printer; Exit Font Menu gives back the main window exactly as it was left;
// the next visit finds the option chosen last. Then Help while a print is
// armed, and the print is armed again on the way back.
TEST(EndToEndFontMenu, SequencesReachThePrinterAndTheMainWindowComesBackAsLeft) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  const LayoutCells& main = run.main();
  const LayoutCells& fonts = run.fonts();
  ASSERT_TRUE(run.untilMainWindow());

  run.replaceText("Text1", "Alpha");
  run.replaceText("Text2", "Beta");
  run.click("BtnPrint");
  run.click("ChkUcase");
  run.replaceText("TxtHowMany", "5");
  run.click("BtnFontMenu");
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        return buttonCaption(s, main, "CmdOk") == "Font Menu" && isTicked(s, main, "ChkUcase") &&
               shownText(s, main, "TxtHowMany") == "5";
      },
      "Font Menu chosen in the Print state"));
  tmux.settle();
  const Screen left = tmux.screen();
  EXPECT_EQ(buttonCaption(left, main, "CmdExit"), "Cancel");

  run.click("CmdOk");
  ASSERT_TRUE(run.untilText("[Printer Fonts]"));
  EXPECT_FALSE(tmux.screen().contains("Varnello"));
  EXPECT_TRUE(isSelected(tmux.screen(), fonts, "BtnReset"));

  // The first press with Reset Printer selected, then Letter Quality twice,
  // then Emphasized: each press is the bell code and the option's bytes.
  std::string expected = "\x07\x1b\x40";
  run.clickFont("CmdSetFont");
  ASSERT_TRUE(printedIs(run, expected));
  run.clickFont("BtnLtrQual");
  ASSERT_TRUE(run.until([&](const Screen& s) { return isSelected(s, fonts, "BtnLtrQual"); },
                        "Letter Quality"));
  run.clickFont("CmdSetFont");
  run.clickFont("CmdSetFont");
  expected += std::string("\x07\x1b\x78\x01\x07\x1b\x78\x01", 8);
  ASSERT_TRUE(printedIs(run, expected));
  run.clickFont("BtnEmph");
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return isSelected(s, fonts, "BtnEmph"); }, "Emphasized"));
  tmux.key("Space");  // on the option: it stays selected, nothing is sent
  run.clickFont("CmdSetFont");
  expected += "\x07\x1b\x45";
  ASSERT_TRUE(printedIs(run, expected));
  EXPECT_TRUE(tmux.screen().contains("[Printer Fonts]"));

  run.clickFont("CmdExitFont");
  ASSERT_TRUE(run.untilMainWindow());
  tmux.settle();
  Screen back = tmux.screen();
  EXPECT_EQ(withoutFocusBorders(back), withoutFocusBorders(left));
  EXPECT_EQ(shownText(back, main, "Text1"), "Alpha");
  EXPECT_EQ(shownText(back, main, "Text2"), "Beta");
  EXPECT_TRUE(isSelected(back, main, "BtnFontMenu"));
  EXPECT_EQ(buttonCaption(back, main, "CmdOk"), "Font Menu");
  EXPECT_EQ(buttonCaption(back, main, "CmdExit"), "Cancel");
  // Load, Save, Clear and Delete still disabled, the print frame enabled.
  for (const char* name :
       {"BtnLoad", "BtnSave", "BtnClear", "BtnDelete", "ChkUcase", "ChkNoPunc"}) {
    EXPECT_EQ(colours(back, main, name), colours(left, main, name)) << name;
  }
  EXPECT_NE(colours(back, main, "BtnLoad"), colours(back, main, "BtnPrint"));

  // The next visit finds Emphasized still selected.
  run.click("CmdOk");
  ASSERT_TRUE(run.untilText("[Printer Fonts]"));
  EXPECT_TRUE(isSelected(tmux.screen(), fonts, "BtnEmph"));
  EXPECT_FALSE(isSelected(tmux.screen(), fonts, "BtnReset"));
  run.clickFont("CmdSetFont");
  expected += "\x07\x1b\x45";
  ASSERT_TRUE(printedIs(run, expected));
  run.clickFont("CmdExitFont");
  ASSERT_TRUE(run.untilMainWindow());

  // Help while a print is armed: on return Print is selected again.
  run.click("BtnPrint");
  run.click("BtnHelp");
  ASSERT_TRUE(run.until([&](const Screen& s) { return buttonCaption(s, main, "CmdOk") == "Help"; },
                        "CmdOk reading Help"));
  run.click("CmdOk");
  ASSERT_TRUE(run.untilText("[Varnello Help]"));
  EXPECT_TRUE(tmux.screen().contains("If you have any experience using the Windows environment"))
      << tmux.screenText();
  tmux.click(helpWindowCells().clickCell("Command1"));
  ASSERT_TRUE(run.untilMainWindow());
  Screen afterHelp = tmux.screen();
  EXPECT_TRUE(isSelected(afterHelp, main, "BtnPrint")) << afterHelp.all();
  EXPECT_FALSE(isSelected(afterHelp, main, "BtnHelp"));
  EXPECT_EQ(buttonCaption(afterHelp, main, "CmdOk"), "Print");
  EXPECT_EQ(buttonCaption(afterHelp, main, "CmdExit"), "Cancel");
  EXPECT_EQ(shownText(afterHelp, main, "TxtHowMany"), "5");
  EXPECT_EQ(shownText(afterHelp, main, "Text1"), "Alpha");

  // Nothing but the font sequences went to the printer.
  EXPECT_EQ(run.printed(), expected);
}

}  // namespace
}  // namespace varnello::e2e
