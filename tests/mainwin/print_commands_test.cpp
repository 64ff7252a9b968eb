/*
 * Checks byte for byte what the standard and two-part label prints send to a printer, and what
 * they leave in the label buffer, the log and the job counters. A typical test fills the window's
 * text boxes through the fixture, sets options and skips, runs a print and compares the target's
 * text with one built from wire, lines and times. Loops that build a fresh target, stream and
 * PrintCommands for each pass still share the fixture's window, buffer and skips, so state carries
 * over between passes. Further tests add printer faults, a null target and a reference stream fed
 * line by line.
 */
#include "mainwin/print_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mainwin/print_commands_fixture.h"
#include "toolkit/core/error.h"

namespace varnello {
namespace {

// A buffer line filled from an empty text box, as against Zero40, a line that was cleared and not
// filled since. Telling the two apart shows which lines a print has stored.
const std::string Blank40(40, ' ');
const std::string Zero40(40, '\0');

// A label line as it goes out: the text filled out to 40 bytes, then CR LF.
std::string wire(std::string text) {
  // Resizing also cuts: a text over 40 bytes loses its tail, so the result is 42 bytes whatever
  // comes in.
  text.resize(40, ' ');
  return text + Crlf;
}

std::string lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += wire(t);
  return out;
}

// Each text is shorter than 40 bytes and makes one line of 42 bytes, so the five together make
// 210.
const std::vector<std::string> FromTexts = {"Ann Smith", "12 Mill Lane", "Hove", "East Sussex",
                                            "BN3 1AA"};
const std::vector<std::string> ToTexts = {"Bob Jones", "Flat 4", "3 Quay Road", "Whitby",
                                          "YO21 1BX"};

TEST_F(LabelPrinterTest, OneStandardLabelWithBothOptionsIsTheWorked215Bytes) {
  setLines({bytes({49, 50, 32, 79, 97, 107, 32, 83, 116, 46})});
  setOptions(true, true);
  printStandard(1);

  const std::string expected = SetUpBytes + bytes({49, 50, 32, 79, 65, 75, 32, 83, 84, 0}) +
                               std::string(30, ' ') + Crlf + times(4, Blank40 + Crlf) + Crlf;
  // A wrong expected text stops the test here, before the comparison below could blame the print
  // for it.
  ASSERT_EQ(expected.size(), 215u);
  EXPECT_EQ(shown(sent()), shown(expected));
  // The buffer keeps its case and the filter's zero byte; lines 6-10 stay cleared.
  EXPECT_EQ(buffer.line(1),
            bytes({49, 50, 32, 79, 97, 107, 32, 83, 116, 0}) + std::string(30, ' '));
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(buffer.line(n), Blank40) << n;
  for (int n = 6; n <= 10; ++n) EXPECT_EQ(buffer.line(n), Zero40) << n;
  EXPECT_EQ(target.jobsEnded(), 1);
  EXPECT_TRUE(log.entries.empty());
}

// A skip of 3 gives four lines of one space, 3 bytes each with their CR LF. That makes 3 + 210 +
// 12 + 210 + 12 = 447. Unlike a standard copy, a two-part copy has no bare CR LF at its end.
TEST_F(LabelPrinterTest, OneTwoPartLabelWithTheDefaultSkipsIsTheWorked447Bytes) {
  setLines({FromTexts[0], FromTexts[1], FromTexts[2], FromTexts[3], FromTexts[4], ToTexts[0],
            ToTexts[1], ToTexts[2], ToTexts[3], ToTexts[4]});
  setSkips(3, 3);
  printTwoPart(1);

  const std::string expected =
      SetUpBytes + lines(FromTexts) + times(4, SpaceLine) + lines(ToTexts) + times(4, SpaceLine);
  ASSERT_EQ(expected.size(), 447u);
  EXPECT_EQ(shown(sent()), shown(expected));
  EXPECT_EQ(target.jobsEnded(), 1);
}

TEST_F(LabelPrinterTest, ThreeStandardCopiesSendTheSetUpOnceAndThreeTimes212Bytes) {
  setLines({FromTexts[0], FromTexts[1], FromTexts[2], FromTexts[3], FromTexts[4], "not printed"});
  printStandard(3);

  const std::string copy = lines(FromTexts) + Crlf;
  ASSERT_EQ(copy.size(), 212u);
  EXPECT_EQ(sent().size(), 3u + 3 * 212);
  EXPECT_EQ(shown(sent()), shown(SetUpBytes + times(3, copy)));
}

// Both prints go through the same stream one after the other, so the set-up bytes stand in front
// of each. The sizes are 3 + 9999 * 212 = 2119791 and 3 + 9999 * 444 = 4439559.
TEST_F(LabelPrinterTest, ManyCopiesComeOutWhole) {
  setLines({FromTexts[0], FromTexts[1], FromTexts[2], FromTexts[3], FromTexts[4], ToTexts[0],
            ToTexts[1], ToTexts[2], ToTexts[3], ToTexts[4]});
  setSkips(3, 3);
  printStandard(9999);
  printTwoPart(9999);
  const std::string standard = SetUpBytes + times(9999, lines(FromTexts) + Crlf);
  const std::string twoPart = SetUpBytes + times(9999, lines(FromTexts) + times(4, SpaceLine) +
                                                           lines(ToTexts) + times(4, SpaceLine));
  // The comparison sits inside EXPECT_TRUE so that a failure prints two sizes and not millions of
  // bytes.
  EXPECT_TRUE(sent() == standard + twoPart)
      << "sizes " << sent().size() << " and " << (standard + twoPart).size();
  EXPECT_EQ(target.jobsEnded(), 2);
}

// The set-up goes out before the first copy, so a count of 0 still sends it. The skips are set
// because a two-part print with an empty skip box is refused and would send nothing.
TEST_F(LabelPrinterTest, ACountBelowOneSendsOnlyTheSetUp) {
  setSkips(3, 3);
  printStandard(0);
  printTwoPart(0);
  EXPECT_EQ(shown(sent()), shown(SetUpBytes + SetUpBytes));
}

// A line is cut after 40 bytes, so the digits behind the forty a's are lost. Leading spaces stay,
// and short or empty texts are filled with spaces.
TEST_F(LabelPrinterTest, TheStoreRuleShapesEachPrintedLine) {
  setLines({std::string(40, 'a') + "0123456789", "  padded  ", "", std::string(40, 'z'), " "});
  printStandard(1);
  const std::string expected = SetUpBytes + wire(std::string(40, 'a')) + wire("  padded  ") +
                               wire("") + wire(std::string(40, 'z')) + wire(" ") + Crlf;
  EXPECT_EQ(shown(sent()), shown(expected));
}

// Printed and kept texts are separate because the options act in different places: upper case
// changes only the bytes sent, while the punctuation filter changes the buffer itself. With both
// on, the wire has capitals and zeros, the buffer zeros only.
struct OptionCase {
  const char* what;
  bool upper;
  bool noPunctuation;
  std::string printed1, printed6;  // lines 1 and 6 on the wire
  std::string kept1, kept6;        // lines 1 and 6 in the buffer afterwards
};

TEST_F(LabelPrinterTest, EachOptionAloneAndBothTogether) {
  const std::string text1 = "St. Ann's Rd; \"Flat\": 3,b!-/&";
  const std::string text6 = "o'k. mr. x";
  // The length is given because the text would otherwise end at its first zero byte. It equals the
  // length of text1, 29, since the filter replaces bytes and removes none.
  const std::string filtered1 = std::string("St\0 Ann\0s Rd\0 \0Flat\0\0 3\0b!-/&", 29);
  const std::string filtered6 = std::string("o\0k\0 mr\0 x", 10);
  const OptionCase cases[] = {
      {"both off", false, false, text1, text6, text1, text6},
      {"upper case alone", true, false, "ST. ANN'S RD; \"FLAT\": 3,B!-/&", "O'K. MR. X", text1,
       text6},
      {"no punctuation alone", false, true, filtered1, filtered6, filtered1, filtered6},
      {"both on", true, true, std::string("ST\0 ANN\0S RD\0 \0FLAT\0\0 3\0B!-/&", 29),
       std::string("O\0K\0 MR\0 X", 10), filtered1, filtered6},
  };
  for (const auto& c : cases) {
    for (bool twoPart : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (twoPart ? ", two-part" : ", standard"));
      // A new target and stream for each pass let the comparison start at byte 0; the buffer is
      // carried over from the pass before.
      MemoryPrinterTarget fresh;
      PrinterStream freshStream{&fresh};
      PrintCommands p{main, buffer, skips, freshStream, speaker, [this] { return readClock(); }};
      setLines({text1, "", "", "", "", text6});
      setOptions(c.upper, c.noPunctuation);
      // A skip of 0 still gives one line of one space, hence the single SpaceLine after each part.
      setSkips(0, 0);
      if (twoPart) {
        p.PrintTwoPartLabels(1);
      } else {
        p.PrintStandardLabels(1);
      }
      const std::string expected =
          twoPart ? SetUpBytes + wire(c.printed1) + times(4, wire("")) + SpaceLine +
                        wire(c.printed6) + times(4, wire("")) + SpaceLine
                  : SetUpBytes + wire(c.printed1) + times(4, wire("")) + Crlf;
      EXPECT_EQ(shown(fresh.text()), shown(expected));
      std::string kept1 = c.kept1, kept6 = c.kept6;
      kept1.resize(40, ' ');
      kept6.resize(40, ' ');
      EXPECT_EQ(shown(buffer.line(1)), shown(kept1));
      EXPECT_EQ(shown(buffer.line(6)), shown(twoPart ? kept6 : Zero40));
    }
  }
}

// Every byte the upper case changes, and bytes it must leave alone (capitals,
// the neighbours of a to z, high bytes outside the table, 0 and 255).
TEST_F(LabelPrinterTest, UpperCaseChangesTheTableBytesOnTheWayOutOnly) {
  const std::string lower = "abcdefghijklmnopqrstuvwxyz";
  // Paired by position with highUpper: 129 goes out as 154, 130 as 144 and the last, 236, as 237.
  // A change in one list needs the same change at the same place in the other.
  const std::string high =
      bytes({129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 145, 147, 148,
             149, 150, 151, 152, 155, 160, 161, 162, 163, 164, 166, 167, 198, 228, 231, 236});
  const std::string highUpper =
      bytes({154, 144, 182, 142, 183, 143, 128, 210, 211, 212, 216, 215, 222, 146, 226, 153,
             227, 234, 235, 89,  157, 181, 214, 224, 233, 165, 65,  79,  199, 229, 232, 237});
  // Some of these, such as 128, 142 and 154, are themselves results in highUpper, so a byte that
  // is already upper case has to pass as it is.
  const std::string unchanged = bytes({0,   1,   9,   27,  64,  65,  90,  91,  96,  123, 126, 127,
                                       128, 142, 144, 153, 154, 156, 165, 168, 199, 229, 255});
  setLines({lower, high, unchanged, "Mixed Case 1", ""});
  setOptions(true, false);
  printStandard(2);

  const std::string copy = wire("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + wire(highUpper) + wire(unchanged) +
                           wire("MIXED CASE 1") + wire("") + Crlf;
  EXPECT_EQ(shown(sent()), shown(SetUpBytes + copy + copy));
  // After two copies the buffer must still hold the original bytes, which shows that the change is
  // made on what is sent and not in place.
  EXPECT_EQ(buffer.line(1).substr(0, 26), lower);
  EXPECT_EQ(buffer.line(2).substr(0, 32), high);
}

// The first text is made up of just the six replaced characters, so byte 7 of the kept line is
// already a fill space.
TEST_F(LabelPrinterTest, TheSixPunctuationCharactersBecomeZeroAndTheirNeighboursPass) {
  setLines({"\":;,.'", "!-/&?()`", "x.y,z"});
  setOptions(false, true);
  printStandard(1);
  const std::string expected = SetUpBytes + wire(std::string(6, '\0')) + wire("!-/&?()`") +
                               wire(std::string("x\0y\0z", 5)) + wire("") + wire("") + Crlf;
  EXPECT_EQ(shown(sent()), shown(expected));
  EXPECT_EQ(buffer.line(1).substr(0, 7), std::string(6, '\0') + " ");
}

// The skips are 16-bit values, but the expected line counts are wider because 32767 + 1 no longer
// fits into 16 bits.
struct SkipCase {
  std::int16_t before, after;
  std::size_t linesBefore, linesAfter;
};

TEST_F(LabelPrinterTest, TheBlankRunsAreSkipPlusOneLinesOfOneSpace) {
  // A skip of n gives n + 1 lines and a negative one gives none: 3 gives 4, 0 gives 1, -1 and
  // -32768 give 0. The row with 32767 expects 32768 lines, which a 16-bit loop counter could not
  // count without wrapping.
  const SkipCase cases[] = {
      {3, 3, 4, 4},
      {0, 0, 1, 1},
      {99, 3, 100, 4},
      {-1, 3, 0, 4},
      {3, -1, 4, 0},
      {-32768, 0, 0, 1},
      {32767, 32767, 32768, 32768},
  };
  setLines({FromTexts[0], FromTexts[1], FromTexts[2], FromTexts[3], FromTexts[4], ToTexts[0],
            ToTexts[1], ToTexts[2], ToTexts[3], ToTexts[4]});
  for (const auto& c : cases) {
    SCOPED_TRACE("SkipBefore " + std::to_string(c.before) + ", SkipAfter " +
                 std::to_string(c.after));
    MemoryPrinterTarget fresh;
    PrinterStream freshStream{&fresh};
    PrintCommands p{main, buffer, skips, freshStream, speaker, [this] { return readClock(); }};
    setSkips(c.before, c.after);
    p.PrintTwoPartLabels(2);
    const std::string copy = lines(FromTexts) + times(c.linesBefore, SpaceLine) + lines(ToTexts) +
                             times(c.linesAfter, SpaceLine);
    const std::string expected = SetUpBytes + copy + copy;
    // In the last row one copy has 420 + 65536 * 3 = 197028 bytes, so a failure reports the sizes
    // and not the texts.
    EXPECT_EQ(fresh.text().size(), expected.size());
    EXPECT_TRUE(fresh.text() == expected);
    std::size_t lineEnds = 0;
    // This counts the CR LF pairs in the expected copy, as a check on the expectation itself: ten
    // label lines plus both blank runs, 18 in the first row. Stopping at i + 1 keeps the look
    // ahead inside the string.
    for (std::size_t i = 0; i + 1 < copy.size(); ++i)
      lineEnds += copy[i] == '\r' && copy[i + 1] == '\n';
    EXPECT_EQ(lineEnds, 10 + c.linesBefore + c.linesAfter);
  }
}

// Only an empty box is refused, so "ab" and a single space both pass. The line counts come from
// the fields in skips, not from the boxes: SkipBefore 1 gives two lines and SkipAfter 0 gives one.
TEST_F(LabelPrinterTest, ASkipBoxThatIsNotANumberPassesTheTest) {
  setLines({"a"});
  skips.SkipBefore = 1;
  skips.SkipAfter = 0;
  main.TxtSkipBefore.setText("ab");
  main.TxtSkipAfter.setText(" ");
  printTwoPart(1);
  EXPECT_EQ(shown(sent()), shown(SetUpBytes + wire("a") + times(4, wire("")) + times(2, SpaceLine) +
                                 times(5, wire("")) + SpaceLine));
  EXPECT_TRUE(log.entries.empty());
}

// One empty box is enough for a refusal, even though the fields in skips hold valid numbers. The
// check comes before the buffer is filled and before anything reaches the printer.
TEST_F(LabelPrinterTest, ATwoPartPrintWithAnEmptySkipBoxIsRefused) {
  const std::pair<const char*, const char*> boxes[] = {{"", "3"}, {"3", ""}, {"", ""}};
  for (const auto& [before, after] : boxes) {
    SCOPED_TRACE(std::string("before \"") + before + "\", after \"" + after + "\"");
    for (int n = 1; n <= 10; ++n)
      buffer.setLine(n, std::string(40, static_cast<char>('0' + n - 1)));
    const LabelBuffer kept = buffer;
    setLines({"new text"});
    skips.SkipBefore = 3;
    skips.SkipAfter = 3;
    main.TxtSkipBefore.setText(before);
    main.TxtSkipAfter.setText(after);
    log.entries.clear();
    backend.expectBox("ERROR", msgbox::Ok);
    printTwoPart(2);

    EXPECT_EQ(log.entries, (std::vector<std::string>{"Tone 600 0.900000",
                                                     "Box ERROR: You must specify the line to skip "
                                                     "before and after, for the 2 part label!"}));
    EXPECT_TRUE(sent().empty());
    // No write, no open job and a column of 0 together show that the print did not even begin on
    // the stream.
    EXPECT_EQ(target.writes(), 0);
    EXPECT_FALSE(target.jobOpen());
    EXPECT_EQ(stream.column(), 0);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(buffer.line(n), kept.line(n)) << n;
  }
  EXPECT_TRUE(backend.allBoxesShown());
}

// Pairs a fault with the box text it must lead to. The number picks the text unless the target
// adds a detail, which is then shown as it stands: 57 alone gives the undefined error, 57 with a
// detail gives the detail. The default lets a row leave the detail out.
struct FaultCase {
  int number;
  const char* message;
  const char* detail = "";  // the system's words a file or command target adds
};

const FaultCase faultCases[] = {
    {27, "Your printer is out of labels!"},
    {25, "Printer is off!"},
    {68, "Printer is off!"},
    {24, "Undefined Error, contact author!"},
    {57, "Undefined Error, contact author!"},
    {57, "Cannot write labels.prn: No space left on device",
     "Cannot write labels.prn: No space left on device"},
    {68, "Cannot open out/labels.prn: No such file or directory",
     "Cannot open out/labels.prn: No such file or directory"},
};

TEST_F(LabelPrinterTest, AFaultDuringCopyTwoOfFiveShowsOneBoxAndSendsNothingMore) {
  setLines({FromTexts[0], FromTexts[1], FromTexts[2], FromTexts[3], FromTexts[4]});
  const std::string full = SetUpBytes + times(5, lines(FromTexts) + Crlf);
  // Byte 315 lies in copy two: 3 set-up bytes, 212 for copy one, then two full lines of 42 and 16
  // bytes of the third.
  const std::size_t failAt = 3 + 212 + 100;
  for (const auto& c : faultCases) {
    SCOPED_TRACE("error " + std::to_string(c.number));
    MemoryPrinterTarget failing;
    failing.failAfter(failAt, c.number, c.detail);
    PrinterStream failingStream{&failing};
    PrintCommands p{main, buffer, skips, failingStream, speaker, [this] { return readClock(); }};
    // The log and the backend are shared by all passes, so entries of the pass before must go or
    // the exact comparison below would fail.
    log.entries.clear();
    backend.bytesAtBox.clear();
    backend.expectBox("ERROR", msgbox::Ok);
    p.PrintStandardLabels(5);

    EXPECT_EQ(log.entries, (std::vector<std::string>{"Tone 200 1.000000",
                                                     std::string("Box ERROR: ") + c.message}));
    // What went out before the fault stays sent. The job counts as aborted and not as ended, and
    // the buffer keeps the lines it was given for this print.
    EXPECT_EQ(shown(failing.text()), shown(full.substr(0, failAt)));
    EXPECT_EQ(failing.jobsAborted(), 1);
    EXPECT_EQ(failing.jobsEnded(), 0);
    EXPECT_EQ(buffer.line(1), wire(FromTexts[0]).substr(0, 40));
  }
  EXPECT_TRUE(backend.allBoxesShown());
}

TEST_F(LabelPrinterTest, OutOfPaperInALongTwoPartPrintStopsAtThatByteAndTheStreamStaysUsable) {
  setLines({FromTexts[0], FromTexts[1], FromTexts[2], FromTexts[3], FromTexts[4], ToTexts[0],
            ToTexts[1], ToTexts[2], ToTexts[3], ToTexts[4]});
  setSkips(32767, 32767);
  const std::string copy =
      lines(FromTexts) + times(32768, SpaceLine) + lines(ToTexts) + times(32768, SpaceLine);
  // This is 3 + 197028 + 1000 = 198031. As 1000 is more than the 210 bytes of the first five
  // lines, the fault falls in the first blank run of copy two.
  const std::size_t failAt = SetUpBytes.size() + copy.size() + 1000;  // in copy 2 of 5
  target.failAfter(failAt, err::OutOfPaper);
  backend.expectBox("ERROR", msgbox::Ok);
  printTwoPart(5);

  ASSERT_EQ(backend.bytesAtBox.size(), 1u);
  // The backend noted the byte and write counts when the box came up, so a write made after it
  // would make the next check fail.
  EXPECT_EQ(backend.bytesAtBox[0], failAt);
  EXPECT_EQ(target.writes(), backend.writesAtBox[0]);  // nothing after the box
  EXPECT_TRUE(target.text() == (SetUpBytes + copy + copy).substr(0, failAt));
  EXPECT_EQ(log.entries.back(), "Box ERROR: Your printer is out of labels!");

  // Paper loaded again: the next print goes out whole.
  target.clearFault();
  setSkips(3, 3);
  printStandard(1);
  // Cutting at failAt leaves just the bytes of the second print, which must begin with the set-up
  // again. The one ended job is this print; the failed one does not count.
  EXPECT_EQ(shown(target.text().substr(failAt)), shown(SetUpBytes + lines(FromTexts) + Crlf));
  EXPECT_EQ(target.jobsEnded(), 1);
}

// A stream over a null target makes each print end in the tone and the box of a printer that is
// off. Two boxes are queued because the second print tries again and reports for itself. The skips
// are set so that the two-part print gets past the check for empty boxes.
TEST_F(LabelPrinterTest, WithoutAPrinterPortThePrintReportsPrinterIsOff) {
  PrinterStream noPort{nullptr};
  PrintCommands p{main, buffer, skips, noPort, speaker, [this] { return readClock(); }};
  setSkips(3, 3);
  backend.expectBox("ERROR", msgbox::Ok);
  backend.expectBox("ERROR", msgbox::Ok);
  p.PrintStandardLabels(1);
  p.PrintTwoPartLabels(1);
  EXPECT_EQ(log.entries,
            (std::vector<std::string>{"Tone 200 1.000000", "Box ERROR: Printer is off!",
                                      "Tone 200 1.000000", "Box ERROR: Printer is off!"}));
}

// The bytes must be those of sending each line as an item of its own,
// whatever the line holds and wherever the font menu left the column. A second stream, fed line by line, tells.
struct ReferenceCase {
  const char* what;
  std::string text;
  int column;  // left on the printer line by an earlier command
};

// Builds the expected bytes with one printLine call per line, after sending the same leading text
// so that the column starts at the same place. labelLines must hold ten lines already filled to 40
// bytes, 0 to 4 for the first part and 5 to 9 for the second. The job is ended before the text is
// read, since the stream hands its bytes over in blocks.
std::string referenceStream(const std::string& before, const std::vector<std::string>& labelLines,
                            bool twoPart, int copies, int skipBefore, int skipAfter) {
  MemoryPrinterTarget reference;
  PrinterStream s{&reference};
  s.print(before);
  s.print(SetUpBytes);
  for (int copy = 0; copy < copies; ++copy) {
    for (int n = 0; n < 5; ++n) s.printLine(labelLines[static_cast<std::size_t>(n)]);
    if (!twoPart) {
      s.printLine("");
      continue;
    }
    // Counting up to and including the skip gives skip + 1 lines, the same rule the print follows.
    for (int i = 0; i <= skipBefore; ++i) s.printLine(" ");
    for (int n = 5; n < 10; ++n) s.printLine(labelLines[static_cast<std::size_t>(n)]);
    for (int i = 0; i <= skipAfter; ++i) s.printLine(" ");
  }
  s.endJob();
  return reference.text();
}

TEST_F(LabelPrinterTest, ItemsOfManyLinesGiveTheBytesOfOneLineAtATime) {
  // Line ends inside a text and a start column other than 0 are the cases where joining lines into
  // one item could change the bytes. A line of 40 after column 39 ends at 79 and still fits; after
  // column 40 it would reach 80.
  const ReferenceCase cases[] = {
      {"plain text", "Ann Smith", 0},
      {"an LF inside a line", "Ann\nSmith", 0},
      {"a CR inside a line", "Ann\rSmith", 0},
      {"LF CR inside a line", "Ann\n\rSmith", 0},
      {"a line ending in CR", std::string(39, 'x') + "\r", 0},
      {"a line ending in LF", std::string(39, 'x') + "\n", 0},
      {"a line starting with LF", "\nAnn", 0},
      {"the column after the font menu still fits", "Ann", 39},
      {"the font menu left no room", "Ann", 40},
      {"the font menu left one column", "Ann", 79},
      {"a CR and no room", "\rAnn", 70},
  };
  for (const auto& c : cases) {
    for (bool twoPart : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (twoPart ? ", two-part" : ", standard"));
      MemoryPrinterTarget fresh;
      PrinterStream freshStream{&fresh};
      PrintCommands p{main, buffer, skips, freshStream, speaker, [this] { return readClock(); }};
      std::vector<std::string> texts;
      for (int n = 1; n <= 10; ++n) {
        std::string t = n == 1 || n == 6 || n == 10 ? c.text : "line " + std::to_string(n);
        main.labelLine(n).setText(t);
        // The reference needs the line as the buffer stores it, filled to 40 bytes.
        t.resize(40, ' ');
        texts.push_back(t);
      }
      setSkips(2, 0);
      const std::string before(static_cast<std::size_t>(c.column), 'F');
      // Sent through the same stream without ending the job, so the label print starts in column
      // c.column. These bytes are therefore part of the compared text as well.
      freshStream.print(before);
      if (twoPart) {
        p.PrintTwoPartLabels(3);
      } else {
        p.PrintStandardLabels(3);
      }
      // The last three arguments repeat the 3 copies and the skips 2 and 0 set above, and have to
      // change with them.
      EXPECT_EQ(shown(fresh.text()), shown(referenceStream(before, texts, twoPart, 3, 2, 0)));
    }
  }
}

}  // namespace
}  // namespace varnello
