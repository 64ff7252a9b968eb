#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

// A label file as the program writes it: ten records of 40 characters and
// CR LF.
std::string labelFile(std::vector<std::string> lines) {
  // Both resizes pad as well as cut, so the size is 10 * (40 + 2) = 420 bytes whatever is passed
  // in. Lines must already be in code page 850: a two-byte UTF-8 character would count as two of
  // the 40.
  lines.resize(10);
  std::string out;
  for (auto& line : lines) {
    line.resize(40, ' ');
    out += line + "\r\n";
  }
  return out;
}

// Label text is code page 850: 0x9C is the pound sign.
const std::string kOther =
    "Jane Roe\r\n12 Oak St. \x9c"
    "5\r\n" +
    std::string(50, 'x') + "\r\nlast line";

// Run before the program starts. The lines are unpadded, the third has 50 characters and the last
// has no line end, a shape labelFile cannot produce.
void otherLabel(const TempDir& dir) { writeFile(dir.file("OTHER.LBL"), kOther); }

::testing::AssertionResult fileIs(const std::string& path, const std::string& bytes) {
  // Checked apart from the contents, so that a missing file is not reported as a difference in
  // bytes.
  if (!std::filesystem::exists(path)) return ::testing::AssertionFailure() << path << " is missing";
  std::string actual = readFile(path);
  if (actual == bytes) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " holds " << actual.size() << " bytes:\n"
                                       << hexBytes(actual) << "\nexpected " << bytes.size() << ":\n"
                                       << hexBytes(bytes);
}

class EndToEndLabelFiles : public ::testing::Test {};

// A save killed between naming its temporary and the rename left it behind:
// the next start removes it once it is a minute old, and leaves a younger
// one, which a save of another run may still be writing.
TEST_F(EndToEndLabelFiles, TheStartRemovesTemporariesLeftBySavesKilledOnTheWay) {
  const auto prepare = [](const TempDir& dir) {
    for (const char* name : {".HOME.LBL.tmpAb12Cd", ".WORK.LBL.tmpXy34Zw", "HOME.LBL"})
      writeFile(dir.file(name), std::string(420, ' '));
    const timespec old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ::utimensat(AT_FDCWD, dir.file(".HOME.LBL.tmpAb12Cd").c_str(), old, 0);
  };
  ProgramRun run(prepare);
  ASSERT_TRUE(run.untilMainWindow());
  EXPECT_FALSE(std::filesystem::exists(run.dir().file(".HOME.LBL.tmpAb12Cd")));
  EXPECT_TRUE(std::filesystem::exists(run.dir().file(".WORK.LBL.tmpXy34Zw")));
  EXPECT_TRUE(std::filesystem::exists(run.dir().file("HOME.LBL")));
}

// Tab into the name box selects its text, so that a typed name replaces
// NONAME.LBL; a click in the middle of a name puts the cursor there.
TEST_F(EndToEndLabelFiles, TabIntoTheNameBoxThenTypingReplacesAClickInserts) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  ASSERT_TRUE(run.untilMainWindow());
  tmux.key("Tab");  // from the file list, the first control, to the name box
  tmux.text("HOME");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, run.main(), "TxtLblName") == "HOME"; },
                        "the typed name alone"));
  choose(run, "BtnSave", "Save");
  run.click("CmdOk");
  ASSERT_TRUE(run.until([&](const Screen&) { return std::filesystem::exists(run.dir().file("HOME.LBL")); },
                        "HOME.LBL written"));
  EXPECT_TRUE(fileIs(run.dir().file("HOME.LBL"), labelFile({" "})));
  ASSERT_TRUE(run.until(
      [&](const Screen& s) { return shownText(s, run.main(), "TxtLblName") == "HOME.LBL"; },
      "the name as saved"));

  // The box has a border: its text starts one cell in, on its middle row.
  const Rect box = run.main().rect("TxtLblName");
  tmux.click(box.top + 1, box.left + 1 + 2);
  tmux.text("XY");
  ASSERT_TRUE(run.until(
      [&](const Screen& s) { return shownText(s, run.main(), "TxtLblName") == "HOXYME.LBL"; },
      "XY inserted at the click"));
}

TEST_F(EndToEndLabelFiles, SaveAskBeforeOverwritingLoadClearAndDelete) {
  ProgramRun run(otherLabel);
  TmuxSession& tmux = run.session();
  const LayoutCells& main = run.main();
  const std::string home = run.dir().file("HOME.LBL");
  ASSERT_TRUE(run.untilMainWindow());

  // A new label: saved without a question, 420 bytes, listed at once.
  run.replaceText("Text1", "John Doe");
  run.replaceText("Text2", "1 Rue Zoë");
  // The two leading blanks must reach the file; the trailing two merge with the padding up to 40.
  run.replaceText("Text3", "  Anytown  ");
  run.replaceText("TxtLblName", "HOME");
  // Save stays armed after it has run, so the later clicks on CmdOk save again without another
  // choose.
  choose(run, "BtnSave", "Save");
  run.click("CmdOk");
  // The list entry shows that the click has been handled; reading the file before that could find
  // it missing.
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        auto entries = listEntries(s, main, "File1");
        return std::find(entries.begin(), entries.end(), "HOME.LBL") != entries.end();
      },
      "HOME.LBL listed"));
  // "ë" is written as its code page 850 byte.
  const std::string first = labelFile({"John Doe", "1 Rue Zo\x89", "  Anytown  "});
  // Checks the helper itself, since the later comparisons rest on it.
  ASSERT_EQ(first.size(), 420u);
  EXPECT_TRUE(fileIs(home, first));
  // The name was typed without an extension; the box now shows the one that was added.
  EXPECT_EQ(run.textOf("TxtLblName"), "HOME.LBL");
  EXPECT_FALSE(tmux.screen().contains("Over Write"));

  // Over the same file: No, then Cancel, write nothing; Yes writes.
  run.replaceText("Text1", "Richard Roe");
  const std::string question = "File Exists, Over Write?";
  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage(question));
  EXPECT_TRUE(tmux.screen().contains("WARNING"));
  tmux.key("n");
  ASSERT_TRUE(boxGone(run, question));
  EXPECT_TRUE(fileIs(home, first));

  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage(question));
  run.answer("Cancel");
  ASSERT_TRUE(boxGone(run, question));
  EXPECT_TRUE(fileIs(home, first));
  EXPECT_EQ(run.textOf("TxtLblName"), "HOME.LBL");

  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage(question));
  run.answer("Yes");
  ASSERT_TRUE(boxGone(run, question));
  const std::string second = labelFile({"Richard Roe", "1 Rue Zo\x89", "  Anytown  "});
  // The box closing does not prove that the file is written, so the contents are polled until they
  // match.
  ASSERT_TRUE(
      run.until([&](const Screen&) { return readFile(home) == second; }, "the new HOME.LBL"));
  EXPECT_TRUE(fileIs(home, second));

  // Load through a click in the list: each box shows its line, cut at 40.
  clickEntry(run, "OTHER.LBL");
  choose(run, "BtnLoad", "Load");
  run.click("CmdOk");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, main, "Text1") == "Jane Roe"; },
                        "OTHER.LBL loaded"));
  Screen loaded = tmux.screen();
  EXPECT_EQ(shownText(loaded, main, "Text2"), "12 Oak St. £5");
  // Of the 50 characters the last ten are dropped. They must not run over into the next box, which
  // is why Text4 has to hold the file's fourth line.
  EXPECT_EQ(shownText(loaded, main, "Text3"), std::string(40, 'x'));
  EXPECT_EQ(shownText(loaded, main, "Text4"), "last line");
  EXPECT_EQ(shownText(loaded, main, "Text5"), "");
  EXPECT_EQ(shownText(loaded, main, "TxtLblName"), "OTHER.LBL");
  // Loading must not rewrite the file in the padded 420-byte form.
  EXPECT_TRUE(fileIs(run.dir().file("OTHER.LBL"), kOther));

  // Clear: empty boxes, the default name, Load armed; no file touched.
  choose(run, "BtnClear", "Clear");
  run.click("CmdOk");
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return shownText(s, main, "TxtLblName") == "NONAME.LBL"; },
                "the label cleared"));
  Screen cleared = tmux.screen();
  for (const char* box : {"Text1", "Text2", "Text3", "Text4", "Text5"}) {
    EXPECT_EQ(shownText(cleared, main, box), "") << box;
  }
  EXPECT_TRUE(isSelected(cleared, main, "BtnLoad"));
  EXPECT_EQ(buttonCaption(cleared, main, "CmdOk"), "Load");
  EXPECT_TRUE(fileIs(home, second));
  EXPECT_TRUE(fileIs(run.dir().file("OTHER.LBL"), kOther));

  // Delete: No keeps the file, Yes removes it from the disk and the list.
  clickEntry(run, "HOME.LBL");
  choose(run, "BtnDelete", "Delete");
  const std::string sure = "Label Will Be Deleted, Are You Sure?";
  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage(sure));
  EXPECT_TRUE(tmux.screen().contains("LOOK OUT!!!"));
  run.answer("No");
  ASSERT_TRUE(boxGone(run, sure));
  EXPECT_TRUE(fileIs(home, second));

  // Delete is still armed after the No, so the same button asks again.
  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage(sure));
  tmux.key("y");
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        auto entries = listEntries(s, main, "File1");
        return std::find(entries.begin(), entries.end(), "HOME.LBL") == entries.end();
      },
      "HOME.LBL gone from the list"));
  EXPECT_FALSE(std::filesystem::exists(home));
  EXPECT_EQ(run.textOf("TxtLblName"), "NONAME.LBL");

  // "*.LBL" is a name, not a pattern: confirmed, it deletes nothing.
  const auto listing = directoryListing(run.dir().path());
  // The listing was taken after HOME.LBL went, with OTHER.LBL still there to match: if the name
  // were expanded as a pattern, that file would vanish and the listings would differ.
  run.replaceText("TxtLblName", "*.LBL");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage(sure));
  run.answer("Yes");
  const std::string notFound = "Highlight the label you need deleted, under the box marked: LABLES";
  ASSERT_TRUE(run.untilMessage(notFound));
  EXPECT_TRUE(tmux.screen().contains("ERROR"));
  tmux.key("Enter");
  ASSERT_TRUE(boxGone(run, notFound));
  EXPECT_EQ(directoryListing(run.dir().path()), listing);
  // The failed delete leaves the typed name in place, unlike the successful one above, which put
  // NONAME.LBL back.
  EXPECT_EQ(run.textOf("TxtLblName"), "*.LBL");
  EXPECT_FALSE(tmux.ended());
}

TEST_F(EndToEndLabelFiles, RefusedNamesAndCopyCountsWriteAndPrintNothing) {
  ProgramRun run;
  TmuxSession& tmux = run.session();
  const LayoutCells& main = run.main();
  ASSERT_TRUE(run.untilMainWindow());
  // The reference for the whole test: each refused name, and the end of the run, is compared with
  // this state.
  const auto listing = directoryListing(run.dir().path());

  struct Refusal {
    const char* name;
    const char* message;
    const char* title;
  };
  choose(run, "BtnSave", "Save");
  // The default name gets its own message and title. The other two, with nothing or only a blank
  // before the X, share one.
  for (const Refusal& r :
       {Refusal{"NONAME.LBL", "Enter a label name under the box marked Label Name",
                "What happened?"},
        Refusal{".X", "Enter a Filename!, under the Box Marked: Label Name", "ERROR"},
        Refusal{" X", "Enter a Filename!, under the Box Marked: Label Name", "ERROR"}}) {
    SCOPED_TRACE(std::string("label name \"") + r.name + "\"");
    run.replaceText("TxtLblName", r.name);
    run.click("CmdOk");
    ASSERT_TRUE(run.untilMessage(r.message));
    EXPECT_TRUE(tmux.screen().contains(r.title));
    tmux.key("Enter");
    ASSERT_TRUE(boxGone(run, r.message));
    EXPECT_EQ(run.textOf("TxtLblName"), r.name);
    EXPECT_EQ(directoryListing(run.dir().path()), listing);
  }

  choose(run, "BtnPrint", "Print");
  const std::string refused = "Enter A Number to print Up To 9999.";
  bool byEscape = false;
  // Nothing, zero, a number above 9999, letters, an exponent form that a lenient number parser
  // would read as 10000, and a negative number.
  for (const char* count : {"", "0", "12345", "ab", "1E4", "-1"}) {
    SCOPED_TRACE(std::string("copy count \"") + count + "\"");
    run.replaceText("TxtHowMany", count);
    run.click("CmdOk");
    ASSERT_TRUE(run.untilMessage(refused));
    EXPECT_TRUE(tmux.screen().contains("ERROR"));
    // Esc presses the one button of a box as a click on it does.
    if (byEscape)
      tmux.key("Escape");
    else
      run.answer("OK");
    // Six counts make three boxes closed by a click and three by Esc, starting with a click.
    byEscape = !byEscape;
    ASSERT_TRUE(boxGone(run, refused));
    Screen after = tmux.screen();
    EXPECT_EQ(shownText(after, main, "TxtHowMany"), count);
    // Print is still armed after the refusal, which lets the next round click CmdOk without
    // choosing it again.
    EXPECT_EQ(buttonCaption(after, main, "CmdOk"), "Print");
    EXPECT_EQ(buttonCaption(after, main, "CmdExit"), "Cancel");
    // Compared in each round, so that the trace names the count that let something through.
    EXPECT_EQ(run.printed(), "");
  }
  EXPECT_EQ(directoryListing(run.dir().path()), listing);
}

}  // namespace
}  // namespace varnello::e2e
