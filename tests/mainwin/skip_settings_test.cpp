/*
 * Tests the two skip values through the window: how they are read from VRNO.INI, entered in a box,
 * put back to 3 and 3, and written. The first Click of Load or 2 Part reads the file and sets
 * SettingsLoaded, after which the file is not read again. An entry through a skip option and
 * CmdOk, or Default, writes both numbers. The tests compare three places that can disagree: the
 * numbers in settings(), the text in the boxes and the bytes on disk.
 */
#include "mainwin/skip_settings_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/mainwin/storage_window_fixture.h"

namespace varnello {
namespace {

using Names = std::vector<std::string>;

// Each line is a sign place, the digits, a blank and CR LF: 5 bytes for a 3, so 10 for the file.
constexpr const char* Defaults = " 3 \r\n 3 \r\n";
constexpr const char* OptionTitle =
    "Make changes if second part of the label is not printing correctly!";
constexpr const char* OptionMessage =
    "Try as is before changing, default settings make work, Type in the number of lines to skip "
    "then click Ok, All changes are saved!!!";

// A settings line as the program writes it.
std::string settingsLine(int value) {
  // Appended, not `"-" + text`, which GCC 12 warns of wrongly at -O3 (-Wrestrict).
  std::string line = value < 0 ? "-" : " ";
  // The sign is already in the line, so only the magnitude is added: -5 gives "-", then "5".
  // Passing -5 itself to to_string would double the minus.
  line += std::to_string(value < 0 ? -value : value);
  line += " \r\n";
  return line;
}

class SkipSettingsTest : public StorageWindowTest {
 protected:
  // The first Click of BtnLoad, by the user: Load is selected at start-up, so
  // another option comes first.
  void firstClickOfLoad() {
    click(w().BtnSave);
    click(w().BtnLoad);
  }
  OptionButton& option(SkipWhich which) {
    return which == SkipWhich::Before ? w().BtnSkipBefore : w().BtnSkipAfter;
  }
  TextBox& box(SkipWhich which) {
    return which == SkipWhich::Before ? w().TxtSkipBefore : w().TxtSkipAfter;
  }
  // 2 Part, the skip option (answering its message), the text, then CmdOk;
  // `thenBox` is the title of a box that CmdOk is to bring up.
  void enter(SkipWhich which, const std::string& text, const char* thenBox = nullptr) {
    click(w().Btn2Part);
    expectBox(OptionTitle);
    // Boxes are announced in the order they come up: the option's message during the click below,
    // `thenBox` not until pressOk().
    if (thenBox != nullptr) expectBox(thenBox);
    click(option(which));
    box(which).setText(text);
    pressOk();
  }
  // Checks the numbers held in memory only; the text boxes and the file need checks of their own.
  void expectValues(int before, int after) {
    EXPECT_EQ(settings().SkipBefore, before);
    EXPECT_EQ(settings().SkipAfter, after);
  }
};

TEST_F(SkipSettingsTest, MissingFileIsCreatedWithTheDefaultsAtTheFirstClickOfLoad) {
  expectBox("OOPS!");  // nothing is highlighted
  pressOk();           // Load at start-up does not load the settings
  // Carrying out the Load command is not a Click of the Load option, and only that Click creates
  // the file here.
  EXPECT_FALSE(std::filesystem::exists("VRNO.INI"));
  firstClickOfLoad();
  EXPECT_EQ(get("VRNO.INI"), Defaults);
  EXPECT_EQ(get("VRNO.INI").size(), 10u);
  EXPECT_EQ(w().TxtSkipBefore.text(), "3");
  EXPECT_EQ(w().TxtSkipAfter.text(), "3");
  expectValues(3, 3);
  EXPECT_EQ(settings().SettingsLoaded, 1);
  EXPECT_EQ(tones(), Tones{WarningTone});  // only the OOPS! of the Load above
  EXPECT_EQ(entries(), Names{"VRNO.INI"});
}

// `what` describes the case and also supplies its test name; `bytes` is the whole content of the
// file.
struct BadFile {
  const char* what;
  const char* bytes;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the struct
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const BadFile& c) { return out << c.what; }

class SkipSettingsUnreadable : public SkipSettingsTest,
                               public ::testing::WithParamInterface<BadFile> {};

TEST_P(SkipSettingsUnreadable, FallsBackToTheDefaultsWithoutAWord) {
  put("VRNO.INI", GetParam().bytes);
  firstClickOfLoad();
  // The bad file is replaced, not just ignored. One bad number discards both: " 7 \r\n1.5 \r\n"
  // ends as 3 and 3, and the valid 7 is lost.
  EXPECT_EQ(get("VRNO.INI"), Defaults);
  EXPECT_EQ(w().TxtSkipBefore.text(), "3");
  EXPECT_EQ(w().TxtSkipAfter.text(), "3");
  expectValues(3, 3);
  EXPECT_EQ(settings().SettingsLoaded, 1);
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_TRUE(tones().empty());
}

// 32768 and -32769 lie one step outside the accepted range, whose two ends are read successfully
// in the GoodFile table. 1.5 is refused here, although text typed into a box is rounded.
INSTANTIATE_TEST_SUITE_P(Files, SkipSettingsUnreadable,
                         ::testing::Values(BadFile{"empty", ""}, BadFile{"one line", " 12 \r\n"},
                                           BadFile{"blanks only", "   \r\n  "},
                                           BadFile{"first above 32767", " 32768 \r\n 7 \r\n"},
                                           BadFile{"second below -32768", " 7 \r\n-32769 \r\n"},
                                           BadFile{"first not a number", "ab\r\n 7 \r\n"},
                                           BadFile{"second not a number", " 7 \r\n1.5 \r\n"}),
                         [](const auto& row) {
                           std::string name = row.param.what;
                           // GoogleTest takes only letters, digits and underscores in a test name,
                           // so "first above 32767" becomes "first_above_32767". The cast is
                           // needed because isalnum is undefined for negative char values.
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The numbers expected in memory, and the text expected in the boxes, which need not match the
// file: "+8" is shown as "8".
struct GoodFile {
  const char* bytes;
  int before;
  int after;
  const char* shownBefore;
  const char* shownAfter;
};

// Line ends are printed as \r and \n escapes, so that a case stays on one line of the test output.
std::ostream& operator<<(std::ostream& out, const GoodFile& c) {
  out << '"';
  for (const char* p = c.bytes; *p; ++p) {
    if (*p == '\r')
      out << "\\r";
    else if (*p == '\n')
      out << "\\n";
    else
      out << *p;
  }
  return out << '"';
}

class SkipSettingsRead : public SkipSettingsTest, public ::testing::WithParamInterface<GoodFile> {};

TEST_P(SkipSettingsRead, TakesTheFirstTwoNumbersAndLeavesTheFileAlone) {
  put("VRNO.INI", GetParam().bytes);
  firstClickOfLoad();
  expectValues(GetParam().before, GetParam().after);
  EXPECT_EQ(w().TxtSkipBefore.text(), GetParam().shownBefore);
  EXPECT_EQ(w().TxtSkipAfter.text(), GetParam().shownAfter);
  // A file that can be read is not rewritten in the program's own layout: "12,7" stays as it is.
  EXPECT_EQ(get("VRNO.INI"), GetParam().bytes);
  EXPECT_TRUE(boxTexts().empty());
}

// Line ends, a comma or a blank can separate the numbers, and blanks around them do not count.
// What follows the second number is ignored, even the "xyz" after 99. Both ends of the range,
// -32768 and 32767, are accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, SkipSettingsRead,
    ::testing::Values(GoodFile{" 12 \r\n 7 \r\n", 12, 7, "12", "7"},
                      GoodFile{"12,7", 12, 7, "12", "7"}, GoodFile{"  5  ,  6  ", 5, 6, "5", "6"},
                      GoodFile{"-4 \r\n 0 \r\n", -4, 0, "-4", "0"},
                      GoodFile{"-32768 \r\n 32767 \r\n", -32768, 32767, "-32768", "32767"},
                      GoodFile{" 1 \r\n 2 \r\n 99 \r\nxyz", 1, 2, "1", "2"},
                      GoodFile{"+8 9", 8, 9, "8", "9"}));

TEST_F(SkipSettingsTest, AreReadOnlyOncePerRun) {
  put("VRNO.INI", " 12 \r\n 7 \r\n");
  firstClickOfLoad();
  put("VRNO.INI", " 1 \r\n 1 \r\n");
  // The helper passes through Save again, so this is a real second Click of Load; the 1 and 1 now
  // on disk must not replace 12 and 7.
  firstClickOfLoad();
  expectValues(12, 7);
  EXPECT_EQ(w().TxtSkipBefore.text(), "12");
}

class SkipOption : public SkipSettingsTest, public ::testing::WithParamInterface<SkipWhich> {};

TEST_P(SkipOption, ExplainsThenEnablesItsOwnBoxAndFocusesIt) {
  const SkipWhich which = GetParam();
  const SkipWhich other = which == SkipWhich::Before ? SkipWhich::After : SkipWhich::Before;
  click(w().BtnPrint);  // an armed print stays pending
  click(w().Btn2Part);
  // Enabled by hand, so that the check below shows the option disabling the other box and not one
  // that was disabled anyway.
  box(other).setEnabled(true);
  expectBox(OptionTitle);
  click(option(which));
  EXPECT_EQ(w().CmdOk.caption(), "&Ok");
  EXPECT_EQ(tones(), Tones{WarningTone});
  EXPECT_EQ(boxTexts(), Names{OptionMessage});
  EXPECT_TRUE(box(which).enabled());
  EXPECT_FALSE(box(other).enabled());
  EXPECT_EQ(w().form.focused(), &box(which));
  EXPECT_EQ(w().PendingCommand, MainWindow::Armed::Print);
}

INSTANTIATE_TEST_SUITE_P(Both, SkipOption, ::testing::Values(SkipWhich::Before, SkipWhich::After),
                         [](const auto& row) {
                           return row.param == SkipWhich::Before ? "Before" : "After";
                         });

struct EntryCase {
  SkipWhich which;
  const char* text;
  int value;
};

std::ostream& operator<<(std::ostream& out, const EntryCase& c) {
  return out << (c.which == SkipWhich::Before ? "before " : "after ") << '"' << c.text << '"';
}

class SkipEntry : public SkipSettingsTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SkipEntry, StoresTheRoundedNumberAndWritesBothValues) {
  const EntryCase& c = GetParam();
  put("VRNO.INI", " 12 \r\n 7 \r\n");
  firstClickOfLoad();
  enter(c.which, c.text);
  const bool before = c.which == SkipWhich::Before;
  expectValues(before ? c.value : 12, before ? 7 : c.value);
  // Both lines are written whichever value was entered, before first. "99" in the before box gives
  // " 99 \r\n 7 \r\n"; "2" in the after box gives " 12 \r\n 2 \r\n".
  EXPECT_EQ(get("VRNO.INI"), before ? settingsLine(c.value) + settingsLine(7)
                                    : settingsLine(12) + settingsLine(c.value));
  EXPECT_EQ(box(c.which).text(), c.text);  // as typed
  EXPECT_EQ(boxTexts(), Names{OptionMessage});
  EXPECT_EQ(entries(), Names{"VRNO.INI"});
}

// A leading number counts and the rest is dropped, so "5x" is 5, while "ab" has none and gives 0.
// Fractions are rounded: ".5" goes to 0 and ".6" to 1. Negative numbers are accepted. None of
// these texts is longer than two characters; the empty text and "123" are in the refused table.
INSTANTIATE_TEST_SUITE_P(
    Texts, SkipEntry,
    ::testing::Values(EntryCase{SkipWhich::Before, "7", 7}, EntryCase{SkipWhich::Before, "12", 12},
                      EntryCase{SkipWhich::Before, "-5", -5},
                      EntryCase{SkipWhich::Before, "-3", -3}, EntryCase{SkipWhich::Before, " 5", 5},
                      EntryCase{SkipWhich::Before, "5x", 5}, EntryCase{SkipWhich::Before, "ab", 0},
                      EntryCase{SkipWhich::Before, ".5", 0}, EntryCase{SkipWhich::Before, ".6", 1},
                      EntryCase{SkipWhich::Before, "99", 99}, EntryCase{SkipWhich::After, "2", 2},
                      EntryCase{SkipWhich::After, "-5", -5}, EntryCase{SkipWhich::After, "ab", 0},
                      EntryCase{SkipWhich::After, "1.", 1}));

TEST_F(SkipSettingsTest, MinusFiveIsWrittenAsMinusDigitBlankCrLf) {
  firstClickOfLoad();
  enter(SkipWhich::Before, "-5");
  // The 3 was never entered: it is the default held in memory, written along with the new value.
  EXPECT_EQ(get("VRNO.INI"), "-5 \r\n 3 \r\n");
}

struct RefusedCase {
  SkipWhich which;
  const char* text;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
  return out << (c.which == SkipWhich::Before ? "before " : "after ") << '"' << c.text << '"';
}

class SkipEntryRefused : public SkipSettingsTest,
                         public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SkipEntryRefused, SaysSoResetsTheWindowAndChangesNothing) {
  const RefusedCase& c = GetParam();
  put("VRNO.INI", " 12 \r\n 7 \r\n");
  firstClickOfLoad();
  enter(c.which, c.text, "ERROR");
  // The option's message comes first, then the refusal, each with its own warning tone.
  EXPECT_EQ(boxTexts(), (Names{OptionMessage, c.message}));
  EXPECT_EQ(tones(), (Tones{WarningTone, WarningTone}));
  expectValues(12, 7);
  EXPECT_EQ(get("VRNO.INI"), " 12 \r\n 7 \r\n");
  // Back in the command state of start-up.
  EXPECT_TRUE(w().BtnLoad.value());
  EXPECT_EQ(w().CmdOk.caption(), "&Load");
  EXPECT_FALSE(w().TxtSkipBefore.enabled());
  EXPECT_FALSE(w().TxtSkipAfter.enabled());
  // The refused text stays in the box, now disabled, while memory and file still hold 12 and 7.
  // The box alone does not tell which value is in force.
  EXPECT_EQ(box(c.which).text(), c.text);
}

// This and the next text differ only in BEFORE and AFTER, so comparing them in full shows which
// box was refused.
constexpr const char* BeforeMessage =
    "Enter A Number Up To 99, to skip BEFORE printing To: information.";
constexpr const char* AfterMessage =
    "Enter A Number Up To 99, to skip AFTER printing To: information.";

INSTANTIATE_TEST_SUITE_P(Texts, SkipEntryRefused,
                         ::testing::Values(RefusedCase{SkipWhich::Before, "", BeforeMessage},
                                           RefusedCase{SkipWhich::Before, "123", BeforeMessage},
                                           RefusedCase{SkipWhich::After, "", AfterMessage},
                                           RefusedCase{SkipWhich::After, "123", AfterMessage}));

// 2 Part loads the settings when Load has not yet, so that an entry made
// right after start-up keeps the other stored value.
TEST_F(SkipSettingsTest, AnEntryBeforeAnyLoadKeepsTheOtherStoredValue) {
  put("VRNO.INI", " 12 \r\n 7 \r\n");
  click(w().Btn2Part);
  EXPECT_EQ(w().TxtSkipBefore.text(), "12");
  EXPECT_EQ(w().TxtSkipAfter.text(), "7");
  EXPECT_EQ(settings().SettingsLoaded, 1);
  EXPECT_EQ(get("VRNO.INI"), " 12 \r\n 7 \r\n") << "reading writes nothing";
  expectBox(OptionTitle);
  click(w().BtnSkipBefore);
  w().TxtSkipBefore.setText("5");
  pressOk();
  // An entry writes both numbers, so the 7 has to be in memory by now or it would be lost from the
  // file.
  EXPECT_EQ(get("VRNO.INI"), " 5 \r\n 7 \r\n");
  expectValues(5, 7);
  // Load reads the file no second time.
  firstClickOfLoad();
  expectValues(5, 7);
}

TEST_F(SkipSettingsTest, AnEntryBeforeAnyLoadWithoutAFileKeepsTheDefaultForTheOther) {
  enter(SkipWhich::After, "7");
  EXPECT_EQ(get("VRNO.INI"), " 3 \r\n 7 \r\n");
  expectValues(3, 7);
}

TEST_F(SkipSettingsTest, StartUpAndStandardLabelsReadAndWriteNothing) {
  put("VRNO.INI", " 12 \r\n 7 \r\n");
  click(w().BtnStdLabel);
  EXPECT_EQ(settings().SettingsLoaded, 0);
  // An empty box shows that the 12 in the file was not picked up.
  EXPECT_EQ(w().TxtSkipBefore.text(), "");
  EXPECT_EQ(entries(), Names{"VRNO.INI"});
}

TEST_F(SkipSettingsTest, DefaultWritesThreeAndThreeAndShowsThemInTheDisabledBoxes) {
  put("VRNO.INI", " 12 \r\n 7 \r\n");
  firstClickOfLoad();
  run(w().BtnDefault);  // enabled at start-up although the type is Standard
  EXPECT_EQ(get("VRNO.INI"), Defaults);
  expectValues(3, 3);
  EXPECT_EQ(w().TxtSkipBefore.text(), "3");
  EXPECT_EQ(w().TxtSkipAfter.text(), "3");
  EXPECT_FALSE(w().TxtSkipBefore.enabled());
  EXPECT_FALSE(w().TxtSkipAfter.enabled());
  EXPECT_TRUE(boxTexts().empty());
}

// A directory in the settings file's place makes every write fail.
TEST_F(SkipSettingsTest, AFailedWriteOfAnEntrySaysFileAccessErrorAndKeepsTheValue) {
  firstClickOfLoad();
  // The Click of Load has just created the file, and a directory cannot be made while a file holds
  // the name.
  std::filesystem::remove("VRNO.INI");
  std::filesystem::create_directory("VRNO.INI");
  enter(SkipWhich::Before, "9", "ERROR");
  EXPECT_EQ(boxTexts(), (Names{OptionMessage, "File Access Error"}));
  EXPECT_EQ(tones(), Tones{WarningTone}) << "the write failure has no tone";
  // The entry takes effect in memory before the write and is not undone when that fails, so 9
  // holds although it was not saved.
  expectValues(9, 3);
  EXPECT_TRUE(std::filesystem::is_directory("VRNO.INI"));
  EXPECT_EQ(entries(), Names{"VRNO.INI"}) << "no temporary file is left";
}

TEST_F(SkipSettingsTest, AFailedWriteOfDefaultIsReportedTheSameWayAndTheProgramGoesOn) {
  put("VRNO.INI", " 12 \r\n 7 \r\n");
  firstClickOfLoad();
  std::filesystem::remove("VRNO.INI");
  std::filesystem::create_directory("VRNO.INI");
  expectBox("ERROR");
  run(w().BtnDefault);
  EXPECT_EQ(boxTexts(), Names{"File Access Error"});
  EXPECT_TRUE(tones().empty());
  // Memory and boxes go to the defaults even though the file could not be written.
  expectValues(3, 3);
  EXPECT_EQ(w().TxtSkipBefore.text(), "3");
  // The window still answers.
  expectBox("ERROR");
  pressOk();
  // The second press tries the write again and meets the same directory, hence a second box.
  EXPECT_EQ(boxTexts(), (Names{"File Access Error", "File Access Error"}));
}

// Something in the settings file's place that cannot be read as one is left
// as it is: the defaults hold in memory, and only an entry says it cannot be
// saved.
TEST_F(SkipSettingsTest, AnUnreadableThingInTheFilesPlaceGivesTheDefaultsAndIsLeftAlone) {
  std::filesystem::create_directory("VRNO.INI");
  firstClickOfLoad();
  EXPECT_TRUE(boxTexts().empty());
  expectValues(3, 3);
  EXPECT_EQ(w().TxtSkipBefore.text(), "3");
  // Counted as loaded although nothing could be read, so the 2 Part click in the entry below does
  // not try again.
  EXPECT_EQ(settings().SettingsLoaded, 1);
  EXPECT_TRUE(std::filesystem::is_directory("VRNO.INI"));
  enter(SkipWhich::Before, "9", "ERROR");
  EXPECT_EQ(boxTexts(), (Names{OptionMessage, "File Access Error"}));
}

}  // namespace
}  // namespace varnello
