/*
 * Checks what the font window sends to the printer and how it reports a failure. Clicks are queued
 * on a headless backend and take effect when desktop.run() handles them; the window then writes
 * through a PrinterStream into a memory target, whose bytes the tests compare as hex text. Set
 * Font sends a bell code followed by the selected option's sequence, and each press ends its own
 * printer job. On an error it sounds a tone, shows a message box and stays open for another press.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fonts/font_window.h"
#include "toolkit/core/error.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/speaker.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/forms/message_box.h"
#include "toolkit/testing/headless_backend.h"
#include "toolkit/testing/memory_printer_target.h"
#include "toolkit/testing/recording_speaker.h"

namespace varnello {
namespace {

// Two digits and the terminator fit in the four chars. The bytes 7, 27, 64 give "07 1B 40".
std::string hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::uint8_t b : bytes) {
    char cell[4];
    std::snprintf(cell, sizeof cell, "%02X", b);
    if (!out.empty()) out += ' ';
    out += cell;
  }
  return out;
}

// `times` copies of a run of hex bytes, joined as hex() prints them.
std::string repeat(const std::string& hexBytes, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    if (!out.empty()) out += ' ';
    out += hexBytes;
  }
  return out;
}

// An empty side adds no blank, which matters when the printer took nothing before failing:
// join("", "07 1B 45") is just the second run.
std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " " + b;
}

class FontWindowTest : public ::testing::Test {
 protected:
  FontWindowTest() { fonts.form.setVisible(true); }

  OptionButton& option(const std::string& name) { return fonts.form.get<OptionButton>(name); }

  // A click on the option as the user makes it.
  void choose(const std::string& name) {
    backend.click(option(name));
    desktop.run();
  }
  void pressSetFont(int times = 1) {
    // The clicks are all queued before run(), so many presses are handled back to back in one
    // pass.
    for (int i = 0; i < times; ++i) backend.click(fonts.CmdSetFont);
    desktop.run();
  }
  std::string sent() const { return hex(target.bytes()); }

  // The window uses the objects above it, so it is declared last and destroyed first.
  HeadlessBackend backend;
  Desktop desktop{backend};
  MemoryPrinterTarget target;
  PrinterStream printer{&target};
  RecordingSpeaker speaker;
  FontWindow fonts{desktop, printer, speaker};
};

TEST_F(FontWindowTest, FirstPressAfterStartUpResetsThePrinter) {
  pressSetFont();
  EXPECT_EQ(sent(), "07 1B 40");
  EXPECT_EQ(target.jobsEnded(), 1);
  EXPECT_TRUE(speaker.tones.empty());
  EXPECT_TRUE(backend.boxesShown().empty());
  EXPECT_TRUE(fonts.form.visible());
  EXPECT_TRUE(fonts.BtnReset.value());
}

// Choosing only moves the selection, and selecting one option clears the other; the printer is not
// touched until Set Font.
TEST_F(FontWindowTest, ChoosingAnOptionSendsNothing) {
  choose("BtnItalic");
  EXPECT_TRUE(fonts.BtnItalic.value());
  EXPECT_FALSE(fonts.BtnReset.value());
  EXPECT_TRUE(target.bytes().empty());
}

struct SequenceCase {
  const char* option;
  const char* bytes;  // after the bell code
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.option << " -> " << c.bytes; }

// FontWindowTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class SetFontSequence : public FontWindowTest,
                        public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SetFontSequence, SendsTheBellThenTheOptionsBytesWithNoLineEnd) {
  choose(GetParam().option);
  // Stops here if the click did not select the option, since the bytes compared below would then
  // belong to another one.
  ASSERT_TRUE(option(GetParam().option).value());
  pressSetFont();
  EXPECT_EQ(sent(), std::string("07 ") + GetParam().bytes);
  EXPECT_TRUE(option(GetParam().option).value()) << "the selection stays";
  EXPECT_TRUE(fonts.form.visible());
}

// The order matters: the FontSequences test compares this table with fontSequences() entry by
// entry.
const SequenceCase kSequenceCases[] = {
    {"BtnLtrQual", "1B 78 01"}, {"BtnCourier", "1B 6B 00"}, {"BtnSanSerif", "1B 6B 01"},
    {"BtnPrest", "1B 6B 02"},   {"BtnScript", "1B 6B 04"},  {"BtnBold", "1B 6B 06"},
    {"BtnPica", "1B 50"},       {"BtnElite", "1B 4D"},      {"BtnComp", "1B 0F"},
    {"BtnDblHigh", "1B 77 01"}, {"BtnDblWide", "1B 0E 0E"}, {"BtnEmph", "1B 45"},
    {"BtnItalic", "1B 34"},     {"BtnDblStrike", "1B 47"},  {"BtnIBMChar", "1B 74 01"},
    {"BtnReset", "1B 40"},
};

INSTANTIATE_TEST_SUITE_P(AllSixteenOptions, SetFontSequence, ::testing::ValuesIn(kSequenceCases),
                         [](const auto& param) { return std::string(param.param.option); });

TEST(FontSequences, AreTheSixteenOptionsInTestOrder) {
  auto table = fontSequences();
  // An assertion, not an expectation: with a longer table the loop would index past the end of
  // kSequenceCases.
  ASSERT_EQ(table.size(), std::size(kSequenceCases));
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_STREQ(table[i].option, kSequenceCases[i].option);
    std::vector<std::uint8_t> bytes(table[i].bytes.begin(), table[i].bytes.end());
    EXPECT_EQ(hex(bytes), kSequenceCases[i].bytes);
  }
}

TEST_F(FontWindowTest, TwoPressesInARowFollowEachOtherWithNothingBetween) {
  choose("BtnLtrQual");
  pressSetFont(2);
  EXPECT_EQ(sent(), "07 1B 78 01 07 1B 78 01");
  EXPECT_EQ(target.jobsEnded(), 2) << "each press reaches the printer at its end";
}

TEST_F(FontWindowTest, EachPressReachesThePrinterBeforeTheNextEvent) {
  choose("BtnEmph");
  pressSetFont();
  EXPECT_EQ(sent(), "07 1B 45");
  EXPECT_FALSE(target.jobOpen());
}

TEST_F(FontWindowTest, WithNoOptionSelectedOnlyTheBellIsSent) {
  // Cleared directly, not by a click, to reach a state where no option is selected. The bell does
  // not depend on the selection.
  fonts.BtnReset.setValue(false);
  pressSetFont();
  EXPECT_EQ(sent(), "07");
}

// A sequence takes no column, its command letter and parameter included:
// however many presses, no line end is put among them or inside one.
struct ColumnCase {
  const char* name;
  const char* option;
  int presses;
  std::string expected;
};

void PrintTo(const ColumnCase& c, std::ostream* os) {
  *os << c.presses << " presses of " << c.option;
}

class SetFontColumns : public FontWindowTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(SetFontColumns, FollowTheStreamsColumnRule) {
  choose(GetParam().option);
  pressSetFont(GetParam().presses);
  EXPECT_EQ(sent(), GetParam().expected);
}

// A stream that counted the printable byte in 1B 78 or 1B 40 would stand at column 80 after 80
// presses, so counts just below, at and above that are tried, and 160 for twice as far. The last
// two rows send control codes only.
const ColumnCase kColumnCases[] = {
    {"LetterQuality79", "BtnLtrQual", 79, repeat("07 1B 78 01", 79)},
    {"LetterQuality80IsNotCutAtTheX", "BtnLtrQual", 80, repeat("07 1B 78 01", 80)},
    {"LetterQuality82", "BtnLtrQual", 82, repeat("07 1B 78 01", 82)},
    {"Reset80", "BtnReset", 80, repeat("07 1B 40", 80)},
    {"Reset160", "BtnReset", 160, repeat("07 1B 40", 160)},
    {"CompressedTakesNoColumn", "BtnComp", 200, repeat("07 1B 0F", 200)},
    {"DoubleWideTakesNoColumn", "BtnDblWide", 100, repeat("07 1B 0E 0E", 100)},
};

INSTANTIATE_TEST_SUITE_P(ManyPresses, SetFontColumns, ::testing::ValuesIn(kColumnCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(FontWindowTest, SequencesOfDifferentOptionsShareTheLine) {
  choose("BtnLtrQual");
  pressSetFont(79);
  choose("BtnPica");
  pressSetFont();
  choose("BtnComp");
  pressSetFont();
  // A sequence takes no column: no line end is ever put among them.
  EXPECT_EQ(sent(), join(repeat("07 1B 78 01", 79), "07 1B 50 07 1B 0F"));
  // After 81 presses the stream still stands at column 0.
  EXPECT_EQ(printer.column(), 0);
}

struct FaultCase {
  int number;
  std::size_t afterBytes;  // what the printer takes before failing
  const char* message;
  const char* detail = "";  // the system's words a file or command target adds
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << "error " << c.number << " after " << c.afterBytes << " bytes";
}

class SetFontFault : public FontWindowTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SetFontFault, SoundsTheToneShowsTheMessageAndSendsNothingMore) {
  const FaultCase& fault = GetParam();
  choose("BtnEmph");
  target.failAfter(fault.afterBytes, fault.number, fault.detail);
  // The reply is set up before the press, because the box opens and gets its answer inside run().
  backend.expectBox("ERROR", msgbox::Ok);
  pressSetFont();

  ASSERT_EQ(backend.boxesShown().size(), 1u);
  EXPECT_EQ(backend.boxesShown()[0].text, fault.message);
  EXPECT_EQ(backend.boxesShown()[0].title, "ERROR");
  EXPECT_EQ(backend.boxesShown()[0].style, msgbox::OkOnly);
  EXPECT_EQ(speaker.tones, (std::vector<RecordingSpeaker::Tone>{{200, 1}}));
  std::vector<std::uint8_t> expected{0x07, 0x1B, 0x45};
  // Cuts the full run to what the printer accepted: 2 leaves 07 1B, and 0 leaves nothing.
  expected.resize(fault.afterBytes);
  EXPECT_EQ(sent(), hex(expected));
  // The failed job is aborted, and none stays open for the next press to continue.
  EXPECT_EQ(target.jobsAborted(), 1);
  EXPECT_FALSE(target.jobOpen());
  EXPECT_TRUE(fonts.form.visible());
  EXPECT_TRUE(fonts.BtnEmph.value());
  EXPECT_EQ(fonts.form.focused(), &fonts.CmdSetFont) << "the focus comes back from the box";

  // The next press starts again with the bell code.
  target.clearFault();
  pressSetFont();
  // The target keeps the bytes taken before the failure, so after a failure at 1 byte the total is
  // 07 07 1B 45: the sequence restarts and is not resumed.
  EXPECT_EQ(sent(), join(hex(expected), "07 1B 45"));
  EXPECT_EQ(backend.boxesShown().size(), 1u);
}

// The two DeviceIoError rows differ in the detail: without one the message is the general text,
// with one the detail itself is shown. Failing after 1 or 2 bytes checks that the place of the
// failure does not change the message.
const FaultCase kFaultCases[] = {
    {err::OutOfPaper, 0, "Your printer is out of labels!"},
    {err::DeviceFault, 0, "Printer is off!"},
    {err::DeviceUnavailable, 0, "Printer is off!"},
    {err::DeviceTimeout, 0, "Undefined Error, contact author!"},
    {err::DeviceIoError, 0, "Undefined Error, contact author!"},
    {err::DeviceFault, 1, "Printer is off!"},
    {err::OutOfPaper, 2, "Your printer is out of labels!"},
    {err::DeviceIoError, 1, "Cannot write to lp -d q: Input/output error",
     "Cannot write to lp -d q: Input/output error"},
};

INSTANTIATE_TEST_SUITE_P(FaultTable, SetFontFault, ::testing::ValuesIn(kFaultCases),
                         [](const auto& param) {
                           // Number and byte count together form the name, because test names must
                           // be unique and DeviceFault appears more than once.
                           return "Error" + std::to_string(param.param.number) + "After" +
                                  std::to_string(param.param.afterBytes);
                         });

TEST(SetFontWithoutPrinterPort, SaysThePrinterIsOff) {
  HeadlessBackend backend;
  Desktop desktop{backend};
  // A stream without a target gives the same message as DeviceFault. The fixture's stream has a
  // target, so the objects are built here.
  PrinterStream noPort{nullptr};
  RecordingSpeaker speaker;
  FontWindow fonts{desktop, noPort, speaker};
  fonts.form.setVisible(true);
  backend.expectBox("ERROR", msgbox::Ok);
  backend.click(fonts.CmdSetFont);
  desktop.run();
  ASSERT_EQ(backend.boxesShown().size(), 1u);
  EXPECT_EQ(backend.boxesShown()[0].text, "Printer is off!");
  EXPECT_EQ(speaker.tones, (std::vector<RecordingSpeaker::Tone>{{200, 1}}));
  EXPECT_TRUE(fonts.BtnReset.value());
}

// The shell's switch, as the font window's "Exit Font Menu" and the main
// window's Font Menu command use it.
class FontWindowSwitchTest : public FontWindowTest {
 protected:
  // The base constructor has just shown the font window, so it is hidden again to start on the
  // main window.
  FontWindowSwitchTest() {
    fonts.form.setVisible(false);
    mainForm.setVisible(true);
    fonts.CmdExitFont.onClick = [this] { switchWindow(fonts.form, mainForm); };
  }
  static void switchWindow(Form& from, Form& to) {
    from.setVisible(false);
    to.setVisible(true);
  }

  Form& mainForm = desktop.createForm("Vrfrmed", Rect{0, 0, 25, 80});
};

TEST_F(FontWindowSwitchTest, TheSelectionIsKeptBetweenVisits) {
  switchWindow(mainForm, fonts.form);
  choose("BtnItalic");
  backend.click(fonts.CmdExitFont);
  desktop.run();
  EXPECT_FALSE(fonts.form.visible());
  EXPECT_TRUE(mainForm.visible());
  EXPECT_EQ(desktop.visibleForm(), &mainForm);

  // The same window object is shown again, not rebuilt, so the selection lives on in its controls.
  switchWindow(mainForm, fonts.form);
  EXPECT_TRUE(fonts.BtnItalic.value());
  EXPECT_FALSE(fonts.BtnReset.value());
  pressSetFont();
  EXPECT_EQ(sent(), "07 1B 34");
}

}  // namespace
}  // namespace varnello
