/*
 * Feeds byte streams to StreamReader and checks what comes out: the printer state left behind, and
 * the position, width, mode and glyph of the characters. Read runs one whole stream through a
 * fresh reader, and the parameterised suites compare its state and recorded lines with tables of
 * cases. Distances are in 1/360 inch, so a 10 cpi character is 36 wide, a line of 1/6 inch is 60
 * high and the 11-inch page is 3960. The tables begin with single commands and end with whole
 * labels printed after each font option.
 */
#include "preview/stream_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/preview/preview_test_support.h"

namespace varnello {
namespace {

// Reads the whole stream on construction. lines is declared before reader because the reader is
// built on it and calls it while reading.
struct Read {
  RecordedLines lines;
  StreamReader reader;
  explicit Read(const std::string& stream, PrinterModel model = PrinterModel::Pin24) : reader(lines, model) {
    reader.read(asBytes(stream));
    // Hands over a last line that no line end has closed; a stream such as "ab" would otherwise
    // record nothing.
    reader.finish();
  }
  const PrinterState& state() const { return reader.state(); }
  std::string text() const {
    std::string out;
    for (const PrintedCharacter& c : lines.characters) out += static_cast<char>(c.byte);
    return out;
  }
};

// Each sequence's effect on the printer's state, from the state at power-on.
struct StateCase {
  const char* name;
  std::string stream;
  std::function<void(PrinterState&)> expect;
};

std::ostream& operator<<(std::ostream& out, const StateCase& c) { return out << c.name; }

class SequenceEffect : public ::testing::TestWithParam<StateCase> {};

// Compares the whole state, so a command that also changes something it should not fails as surely
// as one that does nothing. The streams hold no text, so a recorded character is a parameter taken
// for text.
TEST_P(SequenceEffect, LeavesThePrinterInTheExpectedState) {
  const StateCase& c = GetParam();
  PrinterState expected;
  c.expect(expected);
  const Read read(c.stream);
  EXPECT_EQ(read.state(), expected) << c.name;
  EXPECT_TRUE(read.lines.characters.empty()) << c.name << ": a sequence printed something";
}

// Parameters are turned into 1/360 inch: ESC 3 24 is 24/180 inch, 48 units; ESC A 12 is 12/60, 72;
// ESC C 12 is 12 lines of 60, 720. ESC l 46 asks for 46 x 36 = 1656 units, past the limit of 4.5 x
// 360 = 1620, and is ignored. The cases that end a mode first switch it on, so that doing nothing
// would not pass.
const StateCase StateCases[] = {
    {"NUL and BEL do nothing", bytes({0, 7, 0}), [](PrinterState&) {}},
    {"ESC x 1 selects letter quality", bytes({27, 'x', 1}),
     [](PrinterState& s) { s.mode.letterQuality = true; }},
    {"ESC x '1' does too", bytes({27, 'x', '1'}), [](PrinterState& s) { s.mode.letterQuality = true; }},
    {"ESC x 0 goes back to draft", bytes({27, 'x', 1, 27, 'x', 0}), [](PrinterState&) {}},
    {"ESC k 0 selects Roman", bytes({27, 'k', 0}), [](PrinterState& s) { s.mode.typeface = Typeface::Roman; }},
    {"ESC k 1 selects sans serif", bytes({27, 'k', 1}),
     [](PrinterState& s) { s.mode.typeface = Typeface::SansSerif; }},
    {"ESC k 2 selects Courier", bytes({27, 'k', 2}), [](PrinterState& s) { s.mode.typeface = Typeface::Courier; }},
    {"ESC k 3 selects Prestige", bytes({27, 'k', 3}), [](PrinterState& s) { s.mode.typeface = Typeface::Prestige; }},
    {"ESC k 4 selects Script", bytes({27, 'k', 4}), [](PrinterState& s) { s.mode.typeface = Typeface::Script; }},
    {"ESC k 6 selects OCR-A", bytes({27, 'k', 6}), [](PrinterState& s) { s.mode.typeface = Typeface::OcrA; }},
    {"ESC k of a face the printer lacks is ignored", bytes({27, 'k', 4, 27, 'k', 99}),
     [](PrinterState& s) { s.mode.typeface = Typeface::Script; }},
    {"ESC M selects 12 cpi", bytes({27, 'M'}), [](PrinterState& s) { s.mode.pitch = Pitch::Elite; }},
    {"ESC g selects 15 cpi", bytes({27, 'g'}), [](PrinterState& s) { s.mode.pitch = Pitch::Micron; }},
    {"ESC P goes back to 10 cpi", bytes({27, 'M', 27, 'P'}), [](PrinterState&) {}},
    {"ESC SI condenses", bytes({27, 15}), [](PrinterState& s) { s.mode.condensed = true; }},
    {"SI condenses", bytes({15}), [](PrinterState& s) { s.mode.condensed = true; }},
    {"DC2 ends condensed", bytes({27, 15, 18}), [](PrinterState&) {}},
    {"ESC w 1 prints double high", bytes({27, 'w', 1}), [](PrinterState& s) { s.mode.doubleHigh = true; }},
    {"ESC w 0 ends it", bytes({27, 'w', 1, 27, 'w', 0}), [](PrinterState&) {}},
    {"ESC SO SO widens the line", bytes({27, 14, 14}), [](PrinterState& s) { s.mode.doubleWideLine = true; }},
    {"a line feed ends the line's double width", bytes({27, 14, 14, 10}),
     [](PrinterState& s) { s.y = 60; }},
    {"a carriage return alone does not", bytes({14, 13}), [](PrinterState& s) { s.mode.doubleWideLine = true; }},
    {"DC4 ends it", bytes({14, 20}), [](PrinterState&) {}},
    {"ESC W 1 widens until ESC W 0", bytes({27, 'W', 1}), [](PrinterState& s) { s.mode.doubleWide = true; }},
    {"ESC W 0 ends both widths", bytes({27, 'W', 1, 14, 27, 'W', 0}), [](PrinterState&) {}},
    {"ESC E emphasizes", bytes({27, 'E'}), [](PrinterState& s) { s.mode.emphasized = true; }},
    {"ESC F ends it", bytes({27, 'E', 27, 'F'}), [](PrinterState&) {}},
    {"ESC G double strikes", bytes({27, 'G'}), [](PrinterState& s) { s.mode.doubleStrike = true; }},
    {"ESC H ends it", bytes({27, 'G', 27, 'H'}), [](PrinterState&) {}},
    {"ESC 4 italicises", bytes({27, '4'}), [](PrinterState& s) { s.mode.italic = true; }},
    {"ESC 5 ends it", bytes({27, '4', 27, '5'}), [](PrinterState&) {}},
    {"ESC - 1 underlines", bytes({27, '-', 1}), [](PrinterState& s) { s.mode.underline = true; }},
    {"ESC t 0 selects the italic table", bytes({27, 't', 0}),
     [](PrinterState& s) { s.mode.table = CharacterTable::Italic; }},
    {"ESC t 1 the graphics table", bytes({27, 't', 0, 27, 't', 1}), [](PrinterState&) {}},
    {"ESC ! sets the modes at once", bytes({27, '!', 0x01 | 0x08 | 0x20 | 0x80}),
     [](PrinterState& s) {
       s.mode.pitch = Pitch::Elite;
       s.mode.emphasized = true;
       s.mode.doubleWide = true;
       s.mode.underline = true;
     }},
    {"ESC SP adds space in draft's steps", bytes({27, ' ', 2}), [](PrinterState& s) { s.mode.extraSpace = 6; }},
    {"ESC l 10 sets the margin 10 columns of 10 cpi in", SetUpSequence,
     [](PrinterState& s) { s.leftMargin = s.x = 360; }},
    {"after Elite, 10 columns of 12 cpi", bytes({27, 'M'}) + SetUpSequence,
     [](PrinterState& s) {
       // 10 columns of 360 / 12 = 30 units. x moves with the margin, so text printed next starts
       // there.
       s.mode.pitch = Pitch::Elite;
       s.leftMargin = s.x = 300;
     }},
    {"after Compressed, 10 columns of 17 cpi", bytes({27, 15}) + SetUpSequence,
     [](PrinterState& s) {
       s.mode.condensed = true;
       s.leftMargin = s.x = 210;
     }},
    {"after Double Wide, 10 columns of 5 cpi", bytes({27, 14, 14}) + SetUpSequence,
     [](PrinterState& s) {
       s.mode.doubleWideLine = true;
       s.leftMargin = s.x = 720;
     }},
    {"the margin stays where it was set when the pitch changes", SetUpSequence + bytes({27, 'M'}),
     [](PrinterState& s) {
       // The margin is kept as a distance, not as columns: ten columns of 36 units stay 360 and
       // are not worked out again as ten of 30.
       s.mode.pitch = Pitch::Elite;
       s.leftMargin = s.x = 360;
     }},
    {"a margin past 4.5 inches is ignored", bytes({27, 'l', 46}), [](PrinterState&) {}},
    {"ESC Q sets the right margin", bytes({27, 'Q', 50}), [](PrinterState& s) { s.rightMargin = 1800; }},
    {"ESC 0 spaces lines 1/8 inch", bytes({27, '0'}), [](PrinterState& s) { s.lineSpacing = 45; }},
    {"ESC 3 n spaces them n/180", bytes({27, '3', 24}), [](PrinterState& s) { s.lineSpacing = 48; }},
    {"ESC A n spaces them n/60", bytes({27, 'A', 12}), [](PrinterState& s) { s.lineSpacing = 72; }},
    {"ESC 2 goes back to 1/6", bytes({27, '0', 27, '2'}), [](PrinterState&) {}},
    {"ESC J n feeds n/180 at once", bytes({27, 'J', 90}), [](PrinterState& s) { s.y = 180; }},
    {"ESC C n sets the page in lines", bytes({27, 'C', 12}), [](PrinterState& s) { s.pageLength = 720; }},
    {"ESC C 0 n in inches", bytes({27, 'C', 0, 4}), [](PrinterState& s) { s.pageLength = 1440; }},
    {"FF feeds to the next page", bytes({12}), [](PrinterState& s) { s.y = 3960; }},
    {"a page of lines of no height keeps the page it had", bytes({27, '3', 0, 27, 'C', 5, 12}),
     [](PrinterState& s) {
       // Five lines of height 0 would make a page of no length, with no next page to feed to. The
       // 11-inch page stays, and FF feeds to 3960.
       s.lineSpacing = 0;
       s.y = 3960;
     }},
    {"ESC $ moves to a position from the margin", SetUpSequence + bytes({27, '$', 60, 0}),
     [](PrinterState& s) {
       // 60 + 0 x 256 is 60/60 inch, 360 units, counted from the margin at 360.
       s.leftMargin = 360;
       s.x = 720;
     }},
    {"ESC @ puts everything back, the paper stays",
     bytes({27, 'x', 1, 27, 'k', 4, 27, 'M', 27, 'E', 27, 'w', 1, 27, 't', 0, 10}) + SetUpSequence +
         bytes({27, '@'}),
     [](PrinterState& s) { s.y = s.topOfForm = 60; }},
};

// CaseName keeps only letters and digits and capitalises each word, and gtest wants the results
// unique. "ESC w 1" and "ESC W 1" both become "ESCW1", so the words after them must differ.
INSTANTIATE_TEST_SUITE_P(EachSequence, SequenceEffect, ::testing::ValuesIn(StateCases), CaseName());

// Sequences the preview does not draw are read to their end: their
// parameters and data never print.
struct SkipCase {
  const char* name;
  std::string stream;
  std::string printed;
};

std::ostream& operator<<(std::ostream& out, const SkipCase& c) { return out << c.name; }

class SequenceLength : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SequenceLength, PrintsOnlyTheTextAround) {
  const SkipCase& c = GetParam();
  EXPECT_EQ(Read(c.stream).text(), c.printed) << c.name;
}

// The data bytes are mostly letters, so a length read wrongly shows in the text. ESC K 3 0 has 3
// columns of one byte; ESC * 39 2 0 has 2 columns of three, six bytes. The margin case expects "b"
// alone: setting the margin drops the "a" still held in the line, while a 10 taken for a line feed
// would have printed it. "a\x7f" and "b" are separate literals because \x7fb would read as one
// escape.
const SkipCase SkipCases[] = {
    {"bit image ESC K", "a" + bytes({27, 'K', 3, 0, 'B', 'C', 'D'}) + "e", "ae"},
    {"24-pin bit image ESC *", "a" + bytes({27, '*', 39, 2, 0, 'B', 'C', 'D', 'E', 'F', 'G'}) + "h", "ah"},
    {"an extended command ESC (", "a" + bytes({27, '(', 'U', 1, 0, 'B'}) + "c", "ac"},
    {"tab stops up to NUL", "a" + bytes({27, 'D', 'B', 'C', 0}) + "d", "ad"},
    {"an unknown command takes its one byte", "a" + bytes({27, '~'}) + "b", "ab"},
    {"a margin's parameter is no line feed", "a" + SetUpSequence + "b", "b"},
    {"DEL prints nothing", "a\x7f" "b", "ab"},
};

INSTANTIATE_TEST_SUITE_P(EachSequence, SequenceLength, ::testing::ValuesIn(SkipCases), CaseName());

struct Position {
  char byte;
  int x;
  std::int64_t y;
  int width;
};

struct PositionCase {
  const char* name;
  std::string stream;
  std::vector<Position> expected;
};

std::ostream& operator<<(std::ostream& out, const PositionCase& c) { return out << c.name; }

class CharacterPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(CharacterPosition, IsWhereThePrinterPutsIt) {
  const PositionCase& c = GetParam();
  const Read read(c.stream);
  std::vector<Position> got;
  for (const PrintedCharacter& p : read.lines.characters)
    got.push_back({static_cast<char>(p.byte), p.x, p.y, p.width});
  ASSERT_EQ(got.size(), c.expected.size()) << c.name << ": " << read.text();
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].byte, c.expected[i].byte) << c.name << " #" << i;
    EXPECT_EQ(got[i].x, c.expected[i].x) << c.name << " #" << i;
    EXPECT_EQ(got[i].y, c.expected[i].y) << c.name << " #" << i;
    EXPECT_EQ(got[i].width, c.expected[i].width) << c.name << " #" << i;
  }
}

// A column of 10 cpi is 36 units, so the tab stop at column 8 is 288. CAN removes the line's
// characters, while BS only moves back, so "b" and "c" print in one place. ESC J 30 feeds 30/180
// inch, 60 units, and leaves x at 36. Condensed 12 cpi gives 360 / 20 = 18.
const PositionCase PositionCases[] = {
    {"characters follow each other", "ab", {{'a', 0, 0, 36}, {'b', 36, 0, 36}}},
    {"CR goes back over the line", "ab\rc", {{'a', 0, 0, 36}, {'b', 36, 0, 36}, {'c', 0, 0, 36}}},
    {"LF starts the next line at the margin", "a\nb", {{'a', 0, 0, 36}, {'b', 0, 60, 36}}},
    {"HT goes to the next of every eighth column", "a\tb", {{'a', 0, 0, 36}, {'b', 288, 0, 36}}},
    {"BS goes back a character", "ab\bc", {{'a', 0, 0, 36}, {'b', 36, 0, 36}, {'c', 36, 0, 36}}},
    {"CAN drops what the line held", "ab\x18" "c", {{'c', 0, 0, 36}}},
    {"ESC J feeds without going back", "a" + bytes({27, 'J', 30}) + "b", {{'a', 0, 0, 36}, {'b', 36, 60, 36}}},
    {"the 81st character of 10 cpi wraps to the margin", std::string(80, ' ') + "x",
     [] {
       // 80 spaces of 36 units fill 2880, 8 inches, so the x has no room and wraps to the next
       // line, at y 60.
       std::vector<Position> p;
       for (int i = 0; i < 80; ++i) p.push_back({' ', 36 * i, 0, 36});
       p.push_back({'x', 0, 60, 36});
       return p;
     }()},
    {"double width is twice as wide", bytes({14}) + "ab\r\nc",
     {{'a', 0, 0, 72}, {'b', 72, 0, 72}, {'c', 0, 60, 36}}},
    {"condensed 12 cpi is 20 cpi", bytes({27, 'M', 15}) + "ab", {{'a', 0, 0, 18}, {'b', 18, 0, 18}}},
    {"15 cpi has no condensed form", bytes({27, 'g', 15}) + "a", {{'a', 0, 0, 24}}},
};

INSTANTIATE_TEST_SUITE_P(EachRule, CharacterPosition, ::testing::ValuesIn(PositionCases), CaseName());

// Double height as each printer model prints it: each character's mode as
// printed and the paper its cell covers.
struct TallCase {
  const char* name;
  PrinterModel model;
  std::string stream;
  bool doubled;
  bool condensed;
  int width;
  // An ordinary cell is 48 high from y down. A doubled one keeps its bottom and is 96 high, so on
  // the line at 60 it covers 12 to 108.
  std::int64_t top;
  std::int64_t bottom;
};

std::ostream& operator<<(std::ostream& out, const TallCase& c) { return out << c.name; }

class DoubleHeight : public ::testing::TestWithParam<TallCase> {};

// a.mode is how the character was printed, state().mode what the stream asked for. They differ
// where the printer does not double or condense, and the last check makes sure that this changes
// the character alone, not the setting.
TEST_P(DoubleHeight, GrowsUpFromTheBaselineWhereThePrinterDoublesIt) {
  const TallCase& c = GetParam();
  const Read read(c.stream, c.model);
  ASSERT_EQ(read.lines.characters.size(), 1u) << c.name << ": " << read.text();
  const PrintedCharacter& a = read.lines.characters.front();
  EXPECT_EQ(a.mode.doubleHigh, c.doubled) << c.name;
  EXPECT_EQ(a.mode.condensed, c.condensed) << c.name;
  EXPECT_EQ(a.width, c.width) << c.name;
  EXPECT_EQ(a.top(), c.top) << c.name;
  EXPECT_EQ(a.bottom(), c.bottom) << c.name;
  EXPECT_TRUE(read.state().mode.doubleHigh) << c.name << ": the printer stays in double height";
}

// Defined ahead of TallCases, which copies them into its streams as it is initialised; within one
// file that goes in order of definition. OcrB selects letter quality first because in draft ESC k
// 5 does not stop the doubling.
const std::string Tall = bytes({27, 'w', 1});
const std::string OcrB = bytes({27, 'x', 1, 27, 'k', 5});
// The line's place on its page decides, not y alone. With ESC C 6 sent at 0, an A at 60 is on the
// second line and is doubled to 12..108; with ESC C 6 sent after the line feed, the page begins at
// 60 and the A stays 60..108. On the 9-pin model doubling suspends condensed print: 36 wide when
// doubled, 21 again on a first line.
const TallCase TallCases[] = {
    {"a second line doubles up over the first", PrinterModel::Pin24, Tall + "\r\nA", true, false, 36, 12, 108},
    {"the first line of a page is not doubled", PrinterModel::Pin24, Tall + "A", false, false, 36, 0, 48},
    {"nor the first after a form feed", PrinterModel::Pin24, Tall + "\fA", false, false, 36, 3960, 4008},
    {"nor the first of a page ESC C set", PrinterModel::Pin24, "\n" + bytes({27, 'C', 6}) + Tall + "A",
     false, false, 36, 60, 108},
    {"the line after it is", PrinterModel::Pin24, bytes({27, 'C', 6}) + Tall + "\nA", true, false, 36, 12, 108},
    {"OCR-B keeps its size", PrinterModel::Pin24, OcrB + Tall + "\nA", false, false, 36, 60, 108},
    {"OCR-A too", PrinterModel::Pin24, bytes({27, 'x', 1, 27, 'k', 6}) + Tall + "\nA", false, false, 36, 60, 108},
    {"in draft the OCR typeface does not print", PrinterModel::Pin24, bytes({27, 'k', 5}) + Tall + "\nA",
     true, false, 36, 12, 108},
    {"a 24-pin printer condenses double height", PrinterModel::Pin24, bytes({15}) + Tall + "\nA", true, true,
     21, 12, 108},
    {"a 9-pin printer prints it at full width", PrinterModel::Pin9, bytes({15}) + Tall + "\nA", true, false,
     36, 12, 108},
    {"and condensed again at single height", PrinterModel::Pin9, bytes({15}) + Tall + "A", false, true, 21, 0,
     48},
};

INSTANTIATE_TEST_SUITE_P(EachModel, DoubleHeight, ::testing::ValuesIn(TallCases), CaseName());

// What a 9-pin printer reads apart from a 24-pin one.
struct ModelCase {
  const char* name;
  std::string stream;
  std::vector<Position> pin24;
  std::vector<Position> pin9;
};

std::ostream& operator<<(std::ostream& out, const ModelCase& c) { return out << c.name; }

class PrinterModels : public ::testing::TestWithParam<ModelCase> {};

TEST_P(PrinterModels, PlaceCharactersAsEachPrints) {
  const ModelCase& c = GetParam();
  for (const PrinterModel model : {PrinterModel::Pin24, PrinterModel::Pin9}) {
    const std::vector<Position>& expected = model == PrinterModel::Pin24 ? c.pin24 : c.pin9;
    const Read read(c.stream, model);
    const char* name = printerModelName(model);
    ASSERT_EQ(read.lines.characters.size(), expected.size()) << c.name << ", " << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const PrintedCharacter& got = read.lines.characters[i];
      EXPECT_EQ(got.byte, expected[i].byte) << c.name << ", " << name << " #" << i;
      EXPECT_EQ(got.x, expected[i].x) << c.name << ", " << name << " #" << i;
      EXPECT_EQ(got.y, expected[i].y) << c.name << ", " << name << " #" << i;
      EXPECT_EQ(got.width, expected[i].width) << c.name << ", " << name << " #" << i;
    }
  }
}

// ESC J 108 is 216 units at 1/180 inch and 180 at 1/216. ESC 3 54 makes three feeds of 108 or of
// 90, 324 or 270. ESC A 12 is 12 x 6 = 72 or 12 x 5 = 60. A carriage return ends SO's double width
// on the 9-pin model alone.
const ModelCase ModelCases[] = {
    {"SO's double width across CR", bytes({14}) + "a\rb", {{'a', 0, 0, 72}, {'b', 0, 0, 72}},
     {{'a', 0, 0, 72}, {'b', 0, 0, 36}}},
    {"ESC J n in 1/180 or 1/216 inch", "a" + bytes({27, 'J', 108}) + "b",
     {{'a', 0, 0, 36}, {'b', 36, 216, 36}}, {{'a', 0, 0, 36}, {'b', 36, 180, 36}}},
    {"1/216 inch steps add up to whole units", "a" + [] {
       // One step of 1/216 inch is 1 2/3 units, and 216 of them must come to exactly 360. Dropping
       // the fraction at each step would give 216 and rounding it up 432, so the remainder has to
       // be carried along.
       std::string s;
       for (int i = 0; i < 216; ++i) s += bytes({27, 'J', 1});
       return s;
     }() + "b",
     {{'a', 0, 0, 36}, {'b', 36, 432, 36}}, {{'a', 0, 0, 36}, {'b', 36, 360, 36}}},
    {"ESC 3 n spaces lines n/180 or n/216", bytes({27, '3', 54}) + "a\n\n\nb",
     {{'a', 0, 0, 36}, {'b', 0, 324, 36}}, {{'a', 0, 0, 36}, {'b', 0, 270, 36}}},
    {"ESC A n spaces lines n/60 or n/72", bytes({27, 'A', 12}) + "a\nb", {{'a', 0, 0, 36}, {'b', 0, 72, 36}},
     {{'a', 0, 0, 36}, {'b', 0, 60, 36}}},
};

INSTANTIATE_TEST_SUITE_P(EachDifference, PrinterModels, ::testing::ValuesIn(ModelCases), CaseName());

TEST(CharacterTables, TheGraphicsTableIsCodePage850AndTheItalicTableRepeatsAscii) {
  const Read graphics(bytes({0x81, 0x9c}));
  ASSERT_EQ(graphics.lines.characters.size(), 2u);
  EXPECT_EQ(graphics.lines.characters[0].glyph, U'\u00fc');
  EXPECT_EQ(graphics.lines.characters[1].glyph, U'\u00a3');

  // The upper half repeats the lower in italics: 0xc1 - 0x80 is 0x41, 'A'. 0x8d acts as a carriage
  // return, so it adds no character and 'b' lands back at x 0.
  const Read italic(bytes({27, 't', 0, 0xc1, 0x8d, 'b'}));  // 0x8d is CR there
  ASSERT_EQ(italic.lines.characters.size(), 2u);
  EXPECT_EQ(italic.lines.characters[0].glyph, U'A');
  EXPECT_TRUE(italic.lines.characters[0].mode.italic);
  EXPECT_EQ(italic.lines.characters[1].glyph, U'b');
  EXPECT_EQ(italic.lines.characters[1].x, 0);
}

// The worked examples with each option of the font window pressed before
// them: where the first line and the lines after it print.
struct WorkedCase {
  const char* name;  // the option pressed
  int margin;
  int width;             // of line 1's characters
  int firstLineFits;     // characters of line 1 before the margin wraps it
  std::int64_t line2;    // top of the label's second line
  std::function<void(PrintMode&)> mode;
};

std::ostream& operator<<(std::ostream& out, const WorkedCase& c) { return out << c.name; }

const WorkedCase WorkedCases[] = {
    {"Letter Quality", 360, 36, 39, 60, [](PrintMode& m) { m.letterQuality = true; }},
    {"Courier", 360, 36, 39, 60, [](PrintMode& m) { m.typeface = Typeface::Roman; }},
    {"Sans Serif", 360, 36, 39, 60, [](PrintMode& m) { m.typeface = Typeface::SansSerif; }},
    {"Prestige", 360, 36, 39, 60, [](PrintMode& m) { m.typeface = Typeface::Courier; }},
    {"Script", 360, 36, 39, 60, [](PrintMode& m) { m.typeface = Typeface::Script; }},
    {"Bold", 360, 36, 39, 60, [](PrintMode& m) { m.typeface = Typeface::OcrA; }},
    {"Pica", 360, 36, 39, 60, [](PrintMode&) {}},
    {"Elite", 300, 30, 39, 60, [](PrintMode& m) { m.pitch = Pitch::Elite; }},
    {"Compressed", 210, 21, 39, 60, [](PrintMode& m) { m.condensed = true; }},
    // Line 1 is the first line of the page: it is not doubled.
    {"Double High", 360, 36, 39, 60, [](PrintMode&) {}},
    {"Double Wide", 720, 72, 30, 120, [](PrintMode& m) { m.doubleWideLine = true; }},
    {"Emphasized", 360, 36, 39, 60, [](PrintMode& m) { m.emphasized = true; }},
    {"Italic", 360, 36, 39, 60, [](PrintMode& m) { m.italic = true; }},
    {"Double Strike", 360, 36, 39, 60, [](PrintMode& m) { m.doubleStrike = true; }},
    {"IBM Character Set", 360, 36, 39, 60, [](PrintMode&) {}},
    {"Reset Printer", 360, 36, 39, 60, [](PrintMode&) {}},
};

// Looks the option up by name, so WorkedCases need not follow the order of FontPresses. An unknown
// name fails the test but returns no bytes, and the label is then read as if nothing had been
// pressed.
std::string pressOf(const char* option) {
  for (const FontPress& press : FontPresses)
    if (std::string(press.option) == option) return press.bytes;
  ADD_FAILURE() << "no option " << option;
  return {};
}

class WorkedStandardLabel : public ::testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedStandardLabel, PrintsWhereTheOptionPutsIt) {
  const WorkedCase& c = GetParam();
  const Read read(pressOf(c.name) + workedStandardLabel());
  PrintMode mode;
  c.mode(mode);

  // Line 1: "12 OAK ST", the zero byte printing nothing, 30 spaces.
  const std::vector<PrintedCharacter>& chars = read.lines.characters;
  ASSERT_GE(chars.size(), 39u) << c.name;
  EXPECT_EQ(chars[0].byte, '1');
  EXPECT_EQ(chars[8].byte, 'T');
  EXPECT_EQ(chars[9].byte, ' ');
  for (int i = 0; i < c.firstLineFits; ++i) {
    EXPECT_EQ(chars[i].x, c.margin + i * c.width) << c.name << " #" << i;
    EXPECT_EQ(chars[i].y, 0) << c.name << " #" << i;
    EXPECT_EQ(chars[i].mode, mode) << c.name << " #" << i;
  }
  // What does not fit goes on a line of its own, at the margin, not widened.
  for (int i = c.firstLineFits; i < 39; ++i) {
    EXPECT_EQ(chars[i].y, 60) << c.name << " #" << i;
    EXPECT_EQ(chars[i].x, c.margin + (i - c.firstLineFits) * 36) << c.name << " #" << i;
  }
  // Lines 2 to 5: 40 spaces each, one line apart; then the empty line.
  const int normal = mode.pitch == Pitch::Elite ? 30 : mode.condensed ? 21 : 36;
  for (int line = 0; line < 4; ++line) {
    const PrintedCharacter& first = chars[39 + 40 * line];
    EXPECT_EQ(first.y, c.line2 + 60 * line) << c.name << " line " << line + 2;
    EXPECT_EQ(first.x, c.margin) << c.name << " line " << line + 2;
    EXPECT_EQ(first.width, normal) << c.name << " line " << line + 2;
  }
  EXPECT_EQ(chars.size(), 39u + 160u);
  // Four lines of spaces and the empty one: from 60 that ends at 360, six lines in all, or at 420
  // after the wrap.
  EXPECT_EQ(read.state().y, c.line2 + 5 * 60) << c.name;
}

INSTANTIATE_TEST_SUITE_P(AfterEachFontOption, WorkedStandardLabel, ::testing::ValuesIn(WorkedCases), CaseName());

class WorkedTwoPartLabel : public ::testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedTwoPartLabel, PrintsBothPartsWhereTheOptionPutsThem) {
  const WorkedCase& c = GetParam();
  const Read read(pressOf(c.name) + workedTwoPartLabel());
  const std::int64_t shift = c.line2 - 60;  // a wrapped first line pushes the rest down

  // The first character of each of the 18 lines, by line.
  std::vector<const PrintedCharacter*> starts;
  // front() needs a character in the line, and each line here has one: even the skipped lines hold
  // a space.
  for (const auto& line : read.lines.lines) starts.push_back(&line.front());
  ASSERT_EQ(starts.size(), shift > 0 ? 19u : 18u) << c.name;
  EXPECT_EQ(starts[0]->byte, 'A');
  EXPECT_EQ(starts[0]->x, c.margin);
  EXPECT_EQ(starts[0]->width, c.width);
  const std::size_t after = shift > 0 ? 2 : 1;
  for (std::size_t i = after; i < starts.size(); ++i) {
    const std::int64_t line = static_cast<std::int64_t>(i - after + 1);
    EXPECT_EQ(starts[i]->y, line * 60 + shift) << c.name << " line " << line + 1;
    EXPECT_EQ(starts[i]->x, c.margin) << c.name << " line " << line + 1;
  }
  // The To part begins on the tenth line: five lines, then four of a space.
  EXPECT_EQ(starts[after + 8]->byte, 'B') << c.name;
  EXPECT_EQ(starts[after + 8]->y, 9 * 60 + shift) << c.name;
  EXPECT_EQ(read.state().y, 18 * 60 + shift) << c.name;
}

INSTANTIATE_TEST_SUITE_P(AfterEachFontOption, WorkedTwoPartLabel, ::testing::ValuesIn(WorkedCases), CaseName());

// Byte by byte, a command is cut between its ESC and its parameters, so the reader has to keep a
// half-read command from call to call. Double Wide adds a wrapped line to the stream, and three
// copies add further labels.
TEST(StreamReader, ReadsTheSameByteByByteAsInOneBlock) {
  const std::string stream = FontPresses[10].bytes + workedTwoPartLabel(3);
  RecordedLines whole;
  StreamReader a(whole);
  a.read(asBytes(stream));
  a.finish();
  RecordedLines single;
  StreamReader b(single);
  for (char c : stream) b.read(static_cast<std::uint8_t>(c));
  b.finish();
  ASSERT_EQ(whole.characters.size(), single.characters.size());
  EXPECT_EQ(a.state(), b.state());
}

}  // namespace
}  // namespace varnello
