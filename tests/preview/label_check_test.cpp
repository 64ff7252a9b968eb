/*
 * Checks what the preview says about text that does not fit its label, and how it cuts the label
 * stock into pages. Most tests go through Printed, which sends a printer byte stream through a
 * StreamReader into a Printout and keeps the finished pages. Two tables drive the checks of
 * troubles and of the fitting pitch, while single tests cover the report's wording, page cutting
 * and the reading of label sizes. Labels are counted from 0 in the data, but lines and page
 * numbers from 1.
 */
#include "preview/label_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/printout.h"
#include "tests/preview/preview_test_support.h"

namespace varnello {
namespace {

using Kind = LabelTrouble::Kind;

// Keeps the pages it is given.
class KeptPages : public PrintoutPageSink {
 public:
  bool page(const PrintoutPage& page) override {
    pages.push_back(page);
    return true;
  }
  std::vector<PrintoutPage> pages;
};

// One stream, fully read by the time the constructor returns. The member order matters: printout
// is built on pages and reader on printout, so each must be declared after the one it uses.
struct Printed {
  KeptPages pages;
  Printout printout;
  StreamReader reader{printout};
  Printed(const std::string& stream, const LabelStock& stock = {}, std::int64_t perPage = 11)
      : printout(stock, perPage, pages) {
    reader.read(asBytes(stream));
    reader.finish();
    // This comes after reader.finish(), because the reader's last y tells the printout how far the
    // paper ran.
    printout.finish(reader.state().y);
  }
};

// Each expected trouble gives the label from 0, the line on it from 1, the kind and, for OverLine,
// the line printed over. An empty list means that everything fits.
struct TroubleCase {
  const char* name;
  std::string stream;
  std::vector<LabelTrouble> expected;
  double pitch = 1.0;
};

std::ostream& operator<<(std::ostream& out, const TroubleCase& c) { return out << c.name; }

class LabelTroubles : public ::testing::TestWithParam<TroubleCase> {};

TEST_P(LabelTroubles, AreFoundAndSaid) {
  const TroubleCase& c = GetParam();
  LabelStock stock;
  stock.pitch = c.pitch;
  const Printed printed(c.stream, stock);
  // Both sides are compared as report sentences, so a failure reads plainly. The order counts, and
  // a trouble too many fails as much as one missing.
  std::vector<std::string> got;
  for (const LabelTrouble& t : printed.printout.troubles()) got.push_back(describe(t));
  std::vector<std::string> expected;
  for (const LabelTrouble& t : c.expected) expected.push_back(describe(t));
  EXPECT_EQ(got, expected) << c.name;
}

// The table below copies these strings while it is initialised, so they must stay above it.
const std::string Tall = bytes({27, 'w', 1});
const std::string Short = bytes({27, 'w', 0});

const TroubleCase TroubleCases[] = {
    {"the worked standard label fits", workedStandardLabel(3), {}},
    {"the worked two-part label fits labels at 1.5 in", workedTwoPartLabel(2), {}, 1.5},
    {"but at 1 in its parts cross the labels", workedTwoPartLabel(1),
     {{1, 6, Kind::IntoNextLabel}}},
    {"Double Wide runs line 1 off the label", FontPresses[10].bytes + workedStandardLabel(3),
     {{0, 1, Kind::PastRightEdge}}},
    {"Double High prints the lines over each other",
     FontPresses[9].bytes + SetUpSequence + labelLine("Ann Smith") + labelLine("12 Mill Lane") +
         labelLine("Hove") + labelLine("") + labelLine("") + Crlf,
     {{0, 2, Kind::OverLine, 1}, {0, 3, Kind::OverLine, 2}}},
    {"a line of 40 letters is longer than the label", SetUpSequence + labelLine(std::string(40, 'W')),
     {{0, 1, Kind::PastRightEdge}}},
    {"no margin starts on the sprocket strip", "Ann\r\n", {{0, 1, Kind::PastLeftEdge}}},
    {"a sixth line of text crosses into the next label",
     SetUpSequence + labelLine("1") + labelLine("2") + labelLine("3") + labelLine("4") + labelLine("5") +
         labelLine("6"),
     {{0, 6, Kind::IntoNextLabel}}},
    // Double height grows up from the baseline: on a label's first line it
    // reaches above the label, on a middle one over the line above, and a
    // last line stays on the label.
    {"a double-high first line reaches above its label",
     workedStandardLabel(1) + Tall + labelLine("Ann Smith") + Short + labelLine("Hove"),
     {{1, 1, Kind::AboveLabel}}},
    {"a double-high middle line prints over the line above",
     SetUpSequence + labelLine("Ann Smith") + Tall + labelLine("12 Mill Lane") + Short + labelLine("Hove"),
     {{0, 2, Kind::OverLine, 1}}},
    {"one under an empty line prints over nothing",
     SetUpSequence + labelLine("Ann Smith") + labelLine("") + Tall + labelLine("Hove") + Short, {}},
    {"a double-high last line stays on its label",
     SetUpSequence + labelLine("Ann Smith") + labelLine("") + labelLine("") + labelLine("") + Tall +
         labelLine("BN3 1AA") + Short + Crlf + labelLine("Bob Jones"),
     {}},
    {"but a sixth line crosses into the next label, double high or not",
     SetUpSequence + labelLine("1") + labelLine("") + labelLine("") + labelLine("") + labelLine("") + Tall +
         labelLine("6"),
     {{0, 6, Kind::IntoNextLabel}}},
    {"every line pushed down by one is on the next label's lines",
     SetUpSequence + Crlf + labelLine("A") + labelLine("B") + labelLine("C") + labelLine("D") +
         labelLine("E") + Crlf,
     {{0, 6, Kind::IntoNextLabel}}},
};

INSTANTIATE_TEST_SUITE_P(OnTheStock, LabelTroubles, ::testing::ValuesIn(TroubleCases), CaseName());

// The pitch of stock on which every line would fit its label, whatever the
// stock drawn.
struct FitCase {
  const char* name;
  std::string stream;
  // Empty where no single pitch fits the whole stream.
  std::optional<double> pitch;
  // Labels that carry text, and those whose text crosses into the next, both counted on the
  // default stock at 1 in pitch and not at the fitting pitch.
  std::uint64_t inked;
  std::uint64_t crossing;
};

std::ostream& operator<<(std::ostream& out, const FitCase& c) { return out << c.name; }

class FittingPitch : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittingPitch, IsTheSmallestOnWhichEveryLineFits) {
  const FitCase& c = GetParam();
  const Printed printed(c.stream);
  const LabelCheck& check = printed.printout.check();
  // Stops the test if only one side has a pitch, so that the dereference below never meets an
  // empty optional.
  ASSERT_EQ(check.fittingPitch().has_value(), c.pitch.has_value()) << c.name;
  if (c.pitch) {
    EXPECT_DOUBLE_EQ(*check.fittingPitch(), *c.pitch) << c.name;
  }
  EXPECT_EQ(check.inkedLabels(), c.inked) << c.name;
  EXPECT_EQ(check.crossingLabels(), c.crossing) << c.name;
}

// Each copy takes seven lines, six of text and a blank, so that copies drift by one line against
// labels of six.
std::string sixLines(int copies) {
  std::string s = SetUpSequence;
  for (int i = 0; i < copies; ++i) {
    for (const char* line : {"1", "2", "3", "4", "5", "6"}) s += labelLine(line);
    s += Crlf;
  }
  return s;
}

// The pitch is the distance between the starts of text blocks, at six lines to the inch: 9 lines
// give 1.5 in, 7 give 7/6 in. Four copies of sixLines cover 28 lines and so touch five labels; the
// first four have text on their sixth line and cross, the fifth ends before it. In the last case
// the blocks start 9 and then 11 lines apart, so no pitch suits both.
const FitCase FitCases[] = {
    {"standard labels fit their own inch", workedStandardLabel(4), 1.0, 4, 0},
    {"two-part labels of the default skips fit 1.5 in", workedTwoPartLabel(4), 1.5, 12, 4},
    {"six lines of text and a blank fit 7/6 in", sixLines(4), 7.0 / 6.0, 5, 4},
    {"parts 1.5 in apart and then 1 5/6 in fit no one pitch",
     [] {
       std::string s = SetUpSequence;
       for (int i = 0; i < 4; ++i) {
         for (const std::string& line : FromLines) s += labelLine(line);
         for (int j = 0; j < 4; ++j) s += " \r\n";
         for (const std::string& line : ToLines) s += labelLine(line);
         for (int j = 0; j < 6; ++j) s += " \r\n";
       }
       return s;
     }(),
     std::nullopt, 12, 6},
};

INSTANTIATE_TEST_SUITE_P(OfTheStream, FittingPitch, ::testing::ValuesIn(FitCases), CaseName());

TEST(Troubles, ReadAsTheReportSaysThem) {
  EXPECT_EQ(describe({1, 1, Kind::PastRightEdge}), "label 2: line 1 runs past the right edge of the label");
  EXPECT_EQ(describe({0, 6, Kind::IntoNextLabel}), "label 1: line 6 crosses into the next label");
  EXPECT_EQ(describe({2, 3, Kind::OverLine, 2}), "label 3: line 3 prints over line 2");
  EXPECT_EQ(describe({0, 1, Kind::PastLeftEdge}), "label 1: line 1 starts left of the label");
  EXPECT_EQ(describe({4, 1, Kind::AboveLabel}), "label 5: line 1 reaches above the label");
}

// Each of the 50 labels has one line too wide, then blanks that fill its six lines, so troubles
// and troubled labels both come to 50. The list itself stops at ReportedTroubles.
TEST(Troubles, OnManyLabelsAreCountedButOnlyTheFirstKept) {
  const Printed printed(SetUpSequence + [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += labelLine(std::string(40, 'W')) + labelLine("") + labelLine("") +
                                      labelLine("") + labelLine("") + Crlf;
    return s;
  }());
  EXPECT_EQ(printed.printout.troubleCount(), 50u);
  EXPECT_EQ(printed.printout.troubledLabels(), 50u);
  EXPECT_EQ(printed.printout.troubles().size(), Printout::ReportedTroubles);
}

TEST(Printout, CutsTheStockIntoPagesOfWholeLabels) {
  // Twelve labels at the default 11 to a page leave one for the second page.
  const Printed printed(workedStandardLabel(12));
  ASSERT_EQ(printed.pages.pages.size(), 2u);
  const PrintoutPage& first = printed.pages.pages[0];
  const PrintoutPage& second = printed.pages.pages[1];
  EXPECT_EQ(first.firstLabel, 0);
  EXPECT_EQ(first.labelCount, 11);
  EXPECT_EQ(second.number, 2);
  EXPECT_EQ(second.firstLabel, 11);
  EXPECT_EQ(second.labelCount, 1);
  // Each label's 39 + 160 characters on the page of its label.
  EXPECT_EQ(first.characters.size(), 11u * 199);
  EXPECT_EQ(second.characters.size(), 199u);
  // y runs on from the start of the stream and does not restart on each page: 360 units to a label
  // at 1 in pitch, so label 11 starts at 3960.
  EXPECT_EQ(second.characters.front().y, 11 * 360);
}

// Twelve feeds at six to the label end exactly where a third label would begin, and that one must
// not be drawn.
TEST(Printout, DrawsTheBlankLabelsThePaperRanThrough) {
  // Two labels' worth of line feeds and nothing printed.
  const Printed printed(std::string(12, '\n'));
  ASSERT_EQ(printed.pages.pages.size(), 1u);
  EXPECT_EQ(printed.pages.pages[0].labelCount, 2);
  EXPECT_TRUE(printed.pages.pages[0].characters.empty());
}

TEST(Printout, StopsAtTheLastLabelAsked) {
  KeptPages pages;
  // The last argument is the number of the last label wanted, counted from 0, so 1 means two
  // labels. They fill one page of two, though the stream holds nine.
  Printout printout(LabelStock{}, 2, pages, 1);
  StreamReader reader(printout);
  reader.read(asBytes(workedStandardLabel(9)));
  // Checked before either finish call: the printout must know from the text alone that it has
  // passed its last label.
  EXPECT_TRUE(printout.done());
  reader.finish();
  printout.finish(reader.state().y);
  ASSERT_EQ(pages.pages.size(), 1u);
  EXPECT_EQ(pages.pages[0].labelCount, 2);
  EXPECT_EQ(printout.labelsDrawn(), 2);
}

TEST(Printout, CarriesTextThatCrossesAPageOnToTheNext) {
  // A sixth line, in double height, on the page's one label: its foot is
  // on the next label.
  std::string stream = SetUpSequence;
  for (int i = 0; i < 5; ++i) stream += labelLine("");
  stream += bytes({27, 'w', 1}) + labelLine("TALL");
  // With one label to a page, the second page exists only because of the sixth line, and its first
  // character must be that line's T.
  const Printed printed(stream, LabelStock{}, 1);
  ASSERT_EQ(printed.pages.pages.size(), 1u + 1u);
  ASSERT_FALSE(printed.pages.pages[1].characters.empty());
  EXPECT_EQ(printed.pages.pages[1].characters.front().byte, 'T');
}

TEST(LabelStockText, ReadsSizesInInchesAndFractions) {
  const std::optional<LabelStock> stock = parseLabelSize("3.5x15/16");
  ASSERT_TRUE(stock);
  EXPECT_DOUBLE_EQ(stock->width, 3.5);
  EXPECT_DOUBLE_EQ(stock->height, 0.9375);
  EXPECT_EQ(parseInches("1.5"), 1.5);
  // A size needs exactly two parts, both above zero: a missing or empty height, a word, a zero
  // denominator and a third part are each refused.
  for (const char* bad : {"", "x", "3.5", "3.5x", "ax1", "0x1", "-1x1", "1x1/0", "1x1x1"})
    EXPECT_FALSE(parseLabelSize(bad)) << bad;
  // The fields are width, height and pitch. Labels taller than their pitch would overlap, and an
  // empty answer means the stock is usable.
  EXPECT_EQ(stockProblem(LabelStock{3.5, 1.5, 1.0}),
            "the pitch (1 in) is less than the label height (1.5 in)");
  EXPECT_EQ(stockProblem(LabelStock{}), "");
  EXPECT_EQ(LabelStock{}.describe(), "3.5 x 0.9375 in labels at 1 in pitch");
}

}  // namespace
}  // namespace varnello
