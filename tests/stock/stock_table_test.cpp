/*
 * Checks how text becomes a table of label stocks: single good lines field by field, single faults
 * by their exact message, and then whole tables read one after another into the same StockTable. A
 * later read may replace stocks, add to them or choose the default, but a read with any problem
 * must leave the table as it was. The last tests read the shipped table and compare its dimensions
 * and its printed listing. Lengths are held in inches, whatever unit the line used.
 */
#include "stock/stock_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stock/stock_files.h"

namespace varnello {
namespace {

// Inches in a millimetre, so 63.5 * Mm is 2.5 inches.
constexpr double Mm = 1 / 25.4;

// A line that must be read without a problem, and the stock it must give.
struct GoodLine {
  const char* line;
  Stock expected;
};

// Builds an expected continuous stock. The defaults are those of a line that leaves the settings
// out: one across, no gap and 0.25 in at the left. The kind and the sheet fields are not set, so
// the comparison relies on what a new Stock starts with.
Stock continuous(const char* name, double w, double h, double pitch, int across = 1,
                 double gap = 0, double left = 0.25) {
  Stock s;
  s.name = name;
  s.labelWidth = w;
  s.labelHeight = h;
  s.pitchDown = pitch;
  s.across = across;
  s.gapAcross = gap;
  s.leftOffset = left;
  return s;
}

// Lengths are compared within 1e-9, as fractions and millimetres go through floating-point
// conversion; names, kinds and counts must be equal. The trace adds the input line to each
// failure.
void expectSame(const Stock& got, const Stock& want, const std::string& input) {
  SCOPED_TRACE(input);
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_NEAR(got.labelWidth, want.labelWidth, 1e-9);
  EXPECT_NEAR(got.labelHeight, want.labelHeight, 1e-9);
  EXPECT_NEAR(got.pitchDown, want.pitchDown, 1e-9);
  EXPECT_EQ(got.across, want.across);
  EXPECT_NEAR(got.gapAcross, want.gapAcross, 1e-9);
  EXPECT_NEAR(got.leftOffset, want.leftOffset, 1e-9);
  EXPECT_NEAR(got.pageWidth, want.pageWidth, 1e-9);
  EXPECT_NEAR(got.pageHeight, want.pageHeight, 1e-9);
  EXPECT_NEAR(got.topMargin, want.topMargin, 1e-9);
  EXPECT_EQ(got.rows, want.rows);
  EXPECT_EQ(got.metric, want.metric);
}

TEST(StockTable, ReadsEachFormOfALineAndItsLengths) {
  Stock sheet;
  sheet.name = "mine";
  sheet.kind = StockKind::Sheet;
  sheet.labelWidth = 63.5 * Mm;
  sheet.labelHeight = 38.1 * Mm;
  sheet.pitchDown = 38.1 * Mm;
  sheet.across = 3;
  sheet.gapAcross = 2.5 * Mm;
  sheet.leftOffset = 7.2 * Mm;
  sheet.topMargin = 15.1 * Mm;
  sheet.rows = 7;
  sheet.pageWidth = 210 * Mm;
  sheet.pageHeight = 297 * Mm;
  // Records that the line was written in millimetres, although the lengths above are stored in
  // inches.
  sheet.metric = true;
  // Starts as a copy, so the name, the kind and the three across carry over, and only what differs
  // on a US page is set below.
  Stock letter = sheet;
  letter.metric = false;
  letter.labelWidth = 2.625;
  letter.labelHeight = 1;
  letter.pitchDown = 1;
  letter.gapAcross = 0.125;
  letter.leftOffset = 0;
  letter.topMargin = 0.5;
  letter.pageWidth = 8.5;
  letter.pageHeight = 11;
  letter.rows = 10;
  // Is expected from a line with a single length in inches among millimetres, which leaves the
  // stock metric. That line also turns the order of the settings round and writes the page as
  // 210x297mm, which must equal a4.
  Stock inchesInMetric = sheet;
  inchesInMetric.gapAcross = 0.1;

  // Mixed numbers join the whole part and the fraction with a hyphen: 1-7/16 is 1.4375 and 2-5/8
  // is 2.625. The tabbed line also has tabs, a comment and a carriage return at its end, none of
  // which may reach the values.
  const std::vector<GoodLine> cases = {
      {"plain continuous label 3.5x15/16 pitch 1",
       continuous("plain", 3.5, 15.0 / 16, 1)},
      {"wide continuous label 4x1-7/16 pitch 1.5 across 2 gap 1/8 left 0.3",
       continuous("wide", 4, 1 + 7.0 / 16, 1.5, 2, 0.125, 0.3)},
      {"  tabbed\tcontinuous\tlabel 4x1  pitch 1   # a comment\r", continuous("tabbed", 4, 1, 1)},
      {"flush continuous label 4x1 pitch 1 left 0", continuous("flush", 4, 1, 1, 1, 0, 0)},
      {"mine sheet page a4 label 63.5x38.1mm pitch 38.1mm across 3 gap 2.5mm left 7.2mm top "
       "15.1mm rows 7",
       sheet},
      {"mine sheet rows 7 top 15.1mm left 7.2mm gap 0.1in across 3 pitch 38.1mm label "
       "63.5x38.1mm page 210x297mm",
       inchesInMetric},
      {"mine sheet page letter label 2-5/8x1 pitch 1 across 3 gap 1/8 left 0 top 1/2 rows 10",
       letter},
  };
  for (const GoodLine& c : cases) {
    // A fresh table for each line, since several cases share the name "mine" and would otherwise
    // replace one another.
    StockTable table;
    const std::vector<std::string> problems = table.read(c.line, "t");
    // The message after the assertion is built only when it fails, so front() is not called on an
    // empty vector.
    ASSERT_TRUE(problems.empty()) << c.line << "\n" << problems.front();
    ASSERT_EQ(table.stocks().size(), 1u) << c.line;
    expectSame(table.stocks().front(), c.expected, c.line);
  }
}

TEST(StockTable, RefusesEachFaultOfALineWithItsLineAndCause) {
  struct Bad {
    const char* line;
    const char* problem;
  };
  // Every message is compared whole; "t" is the source name handed to read and 1 the line. Some
  // limits come from sums: a pitch of 1.1 in would be 6.6 lines of 1/6 in, three labels of 3 in
  // reach 9 in across a page of 8.5, and a top of 1 in with 11 rows of 1 in reaches 12 in. The
  // unknown default in the last case is reported without a line number.
  const std::vector<Bad> cases = {
      {"x", "t:1: stock 'x' needs its kind, continuous or sheet"},
      {"x roll label 1x1 pitch 1", "t:1: 'roll' is no kind of stock (continuous or sheet)"},
      {"x continuous pitch 1", "t:1: continuous stock needs 'label'"},
      {"x continuous label 1x1", "t:1: continuous stock needs 'pitch'"},
      {"x continuous label 1x1 pitch 1 colour red", "t:1: 'colour' is no setting of a stock"},
      {"x continuous label 1x1 pitch", "t:1: 'pitch' needs a value"},
      {"x continuous label 1x1 pitch 1 pitch 2", "t:1: 'pitch' is given twice"},
      {"x continuous label 1 pitch 1",
       "t:1: label '1' is no size WxH, such as 3.5x15/16 or 63.5x38.1mm"},
      {"x continuous label 0x1 pitch 1",
       "t:1: label '0x1' is no size WxH, such as 3.5x15/16 or 63.5x38.1mm"},
      {"x continuous label 1x1 pitch -1",
       "t:1: pitch '-1' is no length above 0, such as 1, 1/8, 1-7/16 or 2.5mm"},
      {"x continuous label 1x1 pitch 1/0",
       "t:1: pitch '1/0' is no length above 0, such as 1, 1/8, 1-7/16 or 2.5mm"},
      {"x continuous label 1x1 pitch 1e3",
       "t:1: pitch '1e3' is no length above 0, such as 1, 1/8, 1-7/16 or 2.5mm"},
      {"x continuous label 1x1 pitch .5",
       "t:1: pitch '.5' is no length above 0, such as 1, 1/8, 1-7/16 or 2.5mm"},
      {"x continuous label 1x1 pitch 1 across 0", "t:1: across '0' is no number from 1 to 10"},
      {"x continuous label 1x1 pitch 1 across 11", "t:1: across '11' is no number from 1 to 10"},
      {"x continuous label 1x1 pitch 1 rows 3", "t:1: 'rows' is for sheets, not continuous stock"},
      {"x continuous label 1x2 pitch 1",
       "t:1: the pitch (1 in) is less than the label height (2 in)"},
      {"x continuous label 1x1 pitch 1.1",
       "t:1: the pitch (1.1 in) is no whole number of the printer's lines of 1/6 in"},
      {"x continuous label 41x1 pitch 1", "t:1: a length over 40 in is no label stock"},
      {"x continuous label 10x1 pitch 1 across 4", "t:1: the stock is 40.5 in wide; no printer takes it"},
      {"x sheet page a4 label 1x1 pitch 1 across 1 gap 0 left 0 top 0", "t:1: a sheet needs 'rows'"},
      {"x sheet page legal label 1x1 pitch 1 across 1 gap 0 left 0 top 0 rows 1",
       "t:1: page 'legal' is no page: letter, a4 or WxH"},
      {"x sheet page letter label 3x1 pitch 1 across 3 gap 0 left 0 top 0 rows 1",
       "t:1: the labels reach 9 in across a page of 8.5 in"},
      {"x sheet page letter label 1x1 pitch 1 across 1 gap 0 left 0 top 1 rows 11",
       "t:1: the labels reach 12 in down a page of 11 in"},
      {"n\"ame continuous label 1x1 pitch 1",
       "t:1: 'n\"ame' is no stock name (at most 64 letters, digits and marks, no quotes)"},
      {"default", "t:1: 'default' takes the name of one stock"},
      {"default nowhere", "t: default stock 'nowhere' is no stock of the table"},
  };
  for (const Bad& c : cases) {
    StockTable table;
    const std::vector<std::string> problems = table.read(c.line, "t");
    // Exactly one problem is expected, so a single fault must not set off further messages about
    // the same line.
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_EQ(problems.front(), c.problem) << c.line;
    EXPECT_TRUE(table.stocks().empty()) << c.line;
  }
}

TEST(StockTable, ListsEveryProblemByLineAndTakesNothingFromABadTable) {
  StockTable table;
  ASSERT_TRUE(table.read("a continuous label 1x1 pitch 1\n", "base").empty());
  const std::vector<std::string> problems = table.read(
      "# mine\n"
      "b continuous label 1x1 pitch 1\n"
      "\n"
      "c continuous label 1x1\n"
      "B continuous label 2x1 pitch 1\n"
      "default b\n",
      "mine");
  EXPECT_EQ(problems, (std::vector<std::string>{"mine:4: continuous stock needs 'pitch'",
                                                "mine:5: stock 'B' is given twice"}));
  // The good line for b and "default b" are dropped with the rest. The base table names no
  // default, so its only stock, a, serves as one.
  ASSERT_EQ(table.stocks().size(), 1u);
  EXPECT_EQ(table.defaultStock()->name, "a");
}

TEST(StockTable, AUsersTableReplacesByNameAddsTheRestAndChoosesTheDefault) {
  StockTable table;
  ASSERT_TRUE(table.read("one continuous label 1x1 pitch 1\n"
                         "two continuous label 2x1 pitch 1\n"
                         "default two\n",
                         "shipped")
                  .empty());
  EXPECT_EQ(table.defaultStock()->name, "two");
  // Across two reads the same name replaces the stock, again regardless of case. "default Three"
  // likewise finds the stock written as "three".
  ASSERT_TRUE(table.read("ONE continuous label 3x1 pitch 1.5\n"
                         "three continuous label 1x1 pitch 1 across 2\n"
                         "default Three\n",
                         "user")
                  .empty());
  ASSERT_EQ(table.stocks().size(), 3u);
  // The replacement keeps the old place at the front and takes the new spelling; the stock not yet
  // known goes to the end.
  EXPECT_EQ(table.stocks()[0].name, "ONE");
  EXPECT_EQ(table.stocks()[0].labelWidth, 3);
  EXPECT_EQ(table.stocks()[1].name, "two");
  EXPECT_EQ(table.stocks()[2].name, "three");
  EXPECT_EQ(table.defaultStock()->name, "three");
  EXPECT_EQ(table.find("one")->pitchDown, 1.5);
  // Compares addresses: find gives a pointer to the table's own entry and not to a copy.
  EXPECT_EQ(table.find("TWO"), &table.stocks()[1]);
  EXPECT_EQ(table.find("four"), nullptr);
  // A default that names a stock of the table read before.
  ASSERT_TRUE(table.read("default two\n", "again").empty());
  EXPECT_EQ(table.defaultStock()->name, "two");
}

// The figures of the makers' datasheets, in inches.
TEST(StockTable, TheShippedTableHoldsEveryStockWithItsPublishedDimensions) {
  StockTable table;
  // Compares with an empty vector, so a failure prints all the problems found.
  ASSERT_EQ(table.read(shippedStockTable(), "stocks"), std::vector<std::string>{});
  ASSERT_NE(table.defaultStock(), nullptr);
  EXPECT_EQ(table.defaultStock()->name, DefaultStockName);
  // The rows below are filled by position, so the order of these members matters. The page width
  // is compared for sheets only and is left at 0 for continuous stock.
  struct Expected {
    const char* name;
    StockKind kind;
    double width, height, pitch;
    int across;
    double gap, left, top;
    int rows;
    double pageWidth;
  };
  constexpr StockKind C = StockKind::Continuous;
  constexpr StockKind S = StockKind::Sheet;
  // The order is part of the test, as rows are matched with the table by index. A stock added to
  // the shipped table needs a row here at the same place, and the counts of 13 elsewhere in these
  // tests must grow with it.
  const std::vector<Expected> expected = {
      {"continuous-3.5x15/16", C, 3.5, 0.9375, 1, 1, 0, 0.25, 0, 0, 0},
      {"continuous-3.5x15/16-2up", C, 3.5, 0.9375, 1, 2, 0.125, 0.25, 0, 0, 0},
      {"continuous-3.5x15/16-3up", C, 3.5, 0.9375, 1, 3, 0.125, 0.25, 0, 0, 0},
      {"continuous-4x1-7/16", C, 4, 1.4375, 1.5, 1, 0, 0.25, 0, 0, 0},
      {"continuous-4x15/16-2up", C, 4, 0.9375, 1, 2, 0.125, 0.25, 0, 0, 0},
      {"avery-5160", S, 2.625, 1, 1, 3, 0.125, 0.1875, 0.5, 10, 8.5},
      {"avery-5161", S, 4, 1, 1, 2, 0.1875, 0.15625, 0.5, 10, 8.5},
      {"avery-5162", S, 4, 4.0 / 3, 4.0 / 3, 2, 0.1875, 0.15625, 5.0 / 6, 7, 8.5},
      {"avery-5163", S, 4, 2, 2, 2, 0.1875, 0.15625, 0.5, 5, 8.5},
      {"avery-l7160", S, 63.5 * Mm, 38.1 * Mm, 38.1 * Mm, 3, 2.5 * Mm, 7.2 * Mm, 15.1 * Mm, 7, 210 * Mm},
      {"avery-l7161", S, 63.5 * Mm, 46.6 * Mm, 46.6 * Mm, 3, 2.5 * Mm, 7.2 * Mm, 8.7 * Mm, 6, 210 * Mm},
      {"avery-l7163", S, 99.1 * Mm, 38.1 * Mm, 38.1 * Mm, 2, 2.5 * Mm, 4.65 * Mm, 15.1 * Mm, 7, 210 * Mm},
      {"avery-l7651", S, 38.1 * Mm, 21.2 * Mm, 21.2 * Mm, 5, 2.5 * Mm, 4.75 * Mm, 10.7 * Mm, 13, 210 * Mm},
  };
  // Stops on a different size, since the loop below indexes the table by the length of the
  // expected list.
  ASSERT_EQ(table.stocks().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    const Stock& s = table.stocks()[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(s.name, e.name);
    EXPECT_EQ(s.kind, e.kind);
    EXPECT_NEAR(s.labelWidth, e.width, 1e-9);
    EXPECT_NEAR(s.labelHeight, e.height, 1e-9);
    EXPECT_NEAR(s.pitchDown, e.pitch, 1e-9);
    EXPECT_EQ(s.across, e.across);
    EXPECT_NEAR(s.gapAcross, e.gap, 1e-9);
    EXPECT_NEAR(s.leftOffset, e.left, 1e-9);
    EXPECT_NEAR(s.topMargin, e.top, 1e-9);
    EXPECT_EQ(s.rows, e.rows);
    if (e.kind == S) {
      EXPECT_NEAR(s.pageWidth, e.pageWidth, 1e-9);
    }
  }
  // Labels on a sheet are those across times the rows: 3 x 7 is 21 here and 3 x 10 is 30 on the
  // next line.
  EXPECT_EQ(table.find("avery-l7160")->labelsPerSheet(), 21);
  EXPECT_EQ(table.find("avery-5160")->labelsPerSheet(), 30);
}

TEST(StockTable, TheListingGivesEachStockItsSizeAndMarksTheDefault) {
  StockTable table;
  ASSERT_TRUE(table.read(shippedStockTable(), "stocks").empty());
  const std::string listing = table.listing();
  // Pins the layout too: the name is padded to 26 characters and the kind to 12, and the mark for
  // the default ends the line.
  EXPECT_NE(listing.find("continuous-3.5x15/16      continuous  1 across, 3.5 x 0.9375 in at 1 in  (default)\n"),
            std::string::npos)
      << listing;
  // A metric stock is listed in millimetres, so the stored 2.5 in must come back as 63.5.
  EXPECT_NE(listing.find("avery-l7160               sheet       3 across, 63.5 x 38.1 mm at 38.1 mm, 21 a "
                         "page of A4\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("avery-5160                sheet       3 across, 2.625 x 1 in at 1 in, 30 a page of "
                         "US Letter\n"),
            std::string::npos)
      << listing;
  // One line for each of the 13 stocks, which leaves no room for a heading or a blank line.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 13);
}

}  // namespace
}  // namespace varnello
