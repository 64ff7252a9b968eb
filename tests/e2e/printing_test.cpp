#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

const std::string kSetUp = "\x1b\x6c\x0a";

std::string printedLine(std::string text) {
  text.resize(40, ' ');
  return text + "\r\n";
}

std::string blankRun(int skip) {
  std::string out;
  for (int i = 0; i <= skip; ++i) out += " \r\n";
  return out;
}

std::string standardLabels(const std::vector<std::string>& lines, int copies) {
  std::string copy;
  for (int i = 0; i < 5; ++i)
    copy +=
        printedLine(i < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(i)] : "");
  copy += "\r\n";
  std::string out = kSetUp;
  for (int i = 0; i < copies; ++i) out += copy;
  return out;
}

std::string twoPartLabels(const std::vector<std::string>& lines, int copies, int before,
                          int after) {
  auto line = [&](int i) {
    return printedLine(i < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(i)]
                                                          : "");
  };
  std::string copy;
  for (int i = 0; i < 5; ++i) copy += line(i);
  copy += blankRun(before);
  for (int i = 5; i < 10; ++i) copy += line(i);
  copy += blankRun(after);
  std::string out = kSetUp;
  for (int i = 0; i < copies; ++i) out += copy;
  return out;
}

::testing::AssertionResult printedIs(ProgramRun& run, const std::string& expected) {
  // The file is complete once the print has ended; poll until it is.
  run.session().waitFor([&](const Screen&) { return run.printed().size() >= expected.size(); },
                        std::chrono::seconds(10));
  std::string actual = run.printed();
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the printer got " << actual.size() << " bytes:\n"
         << hexBytes(actual) << "\nexpected " << expected.size() << ":\n"
         << hexBytes(expected);
}

TEST(EndToEndPrinting, StandardAndTwoPartLabelsReachThePrinterByteForByte) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  const LayoutCells& main = run.main();
  const std::string settings = run.dir().file("VRNO.INI");
  ASSERT_TRUE(run.untilMainWindow());

  // OK right after start-up runs Load without loading the settings.
  run.click("CmdOk");
  const std::string highlight = "Highlight a file name in the box labeled DIR *.LBL";
  ASSERT_TRUE(run.untilMessage(highlight));
  tmux.key("Enter");
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return !s.showsMessage(highlight); }, "the box to close"));
  EXPECT_FALSE(std::filesystem::exists(settings));

  // The first Click of Load writes the defaults, and the boxes show them.
  run.click("BtnSave");
  run.click("BtnLoad");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "TxtSkipBefore") == "3"; },
                        "the skip values shown"));
  EXPECT_EQ(readFile(settings), " 3 \r\n 3 \r\n");
  EXPECT_EQ(shownText(tmux.screen(), main, "TxtSkipAfter"), "3");

  // The worked standard label: both options on, one copy, 215 bytes.
  run.replaceText("Text1", "12 Oak St.");
  run.click("BtnPrint");
  run.click("ChkUcase");
  run.click("ChkNoPunc");
  run.replaceText("TxtHowMany", "1");
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        return isTicked(s, main, "ChkUcase") && isTicked(s, main, "ChkNoPunc") &&
               shownText(s, main, "TxtHowMany") == "1";
      },
      "both options on and one copy"));
  run.click("CmdOk");
  std::string expected = standardLabels({std::string("12 OAK ST\0", 10)}, 1);
  ASSERT_EQ(expected.size(), 215u);
  ASSERT_TRUE(printedIs(run, expected));

  // Both options off, three copies of a fuller label.
  run.click("ChkUcase");
  run.click("ChkNoPunc");
  run.replaceText("Text2", "Springfield, \"IL\"");
  run.replaceText("TxtHowMany", "3");
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        return !isTicked(s, main, "ChkUcase") && !isTicked(s, main, "ChkNoPunc") &&
               shownText(s, main, "TxtHowMany") == "3";
      },
      "both options off and three copies"));
  run.click("CmdOk");
  // Every print sends the set-up sequence again.
  expected += standardLabels({"12 Oak St.", "Springfield, \"IL\""}, 3);
  ASSERT_TRUE(printedIs(run, expected));
  EXPECT_EQ(expected.size(), 215u + 3u + 3u * 212u);

  // Two-part: the To lines, the skip runs of the defaults, one copy.
  run.click("Btn2Part");
  ASSERT_TRUE(run.untilText("To:"));
  run.replaceText("Text6", "Mary Major");
  run.replaceText("Text10", "Capital City");
  run.replaceText("TxtHowMany", "1");
  EXPECT_EQ(buttonCaption(tmux.screen(), main, "CmdOk"), "Print");
  run.click("CmdOk");
  std::string twoPart = twoPartLabels(
      {"12 Oak St.", "Springfield, \"IL\"", "", "", "", "Mary Major", "", "", "", "Capital City"},
      1, 3, 3);
  EXPECT_EQ(twoPart.size(), 447u);
  expected += twoPart;
  ASSERT_TRUE(printedIs(run, expected));

  // The settings file was written once and never touched by printing.
  EXPECT_EQ(readFile(settings), " 3 \r\n 3 \r\n");
  EXPECT_FALSE(tmux.ended());
}

// The label lines start as one blank each. However the first line is
// entered (a click, Tab, or Enter from the line before), the same keys give
// the same label: the blank does not push the first line one column over.
struct Entry {
  const char* what;
  std::function<void(ProgramRun&)> intoText1;
};

class EndToEndFirstLabel : public ::testing::TestWithParam<Entry> {};

void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.what; }

TEST_P(EndToEndFirstLabel, PrintsStraightHoweverTheLineWasEntered) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  const LayoutCells& main = run.main();
  ASSERT_TRUE(run.untilMainWindow());
  GetParam().intoText1(run);
  tmux.text("John Smith");
  tmux.key("Enter");
  tmux.text("12 Main St.");
  ASSERT_TRUE(run.until(
      [&](const Screen& s) { return shownText(s, main, "Text2").find("St.") != std::string::npos; },
      "the second line typed"));
  run.click("BtnPrint");
  run.click("TxtHowMany");
  tmux.text("1");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "TxtHowMany") == "1"; },
                        "the copy count"));
  run.click("CmdOk");
  EXPECT_TRUE(printedIs(run, standardLabels({"John Smith", "12 Main St."}, 1)));
}

const Entry kEntries[] = {
    {"Click", [](ProgramRun& run) { run.click("Text1"); }},
    {"Tab",
     [](ProgramRun& run) {
       // File1 has the focus at start-up; Text1 is the sixth stop after it.
       run.session().keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});
       ASSERT_TRUE(run.until(
           [&](const Screen& s) {
             return showsFocus(s, run.session().cursor(), run.main(), "Text1");
           },
           "the focus on Text1"));
     }},
    {"Enter",
     [](ProgramRun& run) {
       run.click("Text5");
       run.session().key("Enter");
       ASSERT_TRUE(run.until(
           [&](const Screen& s) {
             return showsFocus(s, run.session().cursor(), run.main(), "Text1");
           },
           "the focus on Text1"));
     }},
};

std::string entryName(const ::testing::TestParamInfo<Entry>& param) { return param.param.what; }

INSTANTIATE_TEST_SUITE_P(EndToEndFirstLabels, EndToEndFirstLabel, ::testing::ValuesIn(kEntries),
                         entryName);

// The skip option puts the focus into its box, which shows the value: what
// is typed replaces it instead of going in front of it.
TEST(EndToEndPrinting, ASkipValueTypedAfterItsOptionReplacesTheOneShown) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  const LayoutCells& main = run.main();
  const std::string settings = run.dir().file("VRNO.INI");
  ASSERT_TRUE(run.untilMainWindow());
  run.click("BtnSave");
  run.click("BtnLoad");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "TxtSkipBefore") == "3"; },
                        "the skip values shown"));
  run.click("Btn2Part");
  run.click("BtnSkipBefore");
  ASSERT_TRUE(run.untilText("Make changes"));
  tmux.key("Enter");
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return !s.contains("Make changes"); }, "the box to close"));
  tmux.text("5");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "TxtSkipBefore") == "5"; },
                        "5 in the box"));
  run.click("CmdOk");
  ASSERT_TRUE(run.session().waitFor([&](const Screen&) {
    return readFile(settings) == " 5 \r\n 3 \r\n";
  })) << hexBytes(readFile(settings));
}

}  // namespace
}  // namespace varnello::e2e
