/*
 * Checks how labels are placed on a stock: side by side in rows, one per sheet cell, or just as
 * LabelPrinter prints them. The main test takes jobs from cases(), finds their stock with shipped,
 * prints into a MemoryPrinterTarget and compares the text with rows that row and line build by
 * hand. A stock is asked for its problem before it is printed on. The other tests cover the
 * default stock, blanked punctuation, refused stocks and the count of labels whose text was cut.
 */
#include "printing/stock_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/label_printer.h"
#include "printing/print_job.h"
#include "stock/stock_table.h"
#include "stock/stock_files.h"
#include "storage/label_buffer.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/testing/memory_printer_target.h"

namespace varnello {
namespace {

// Taken from LabelPrinter, so these tests fix the layout after the sequence and not the sequence
// itself.
const std::string SetUpBytes(LabelPrinter::SetUpSequence);

Stock shipped(const char* name) {
  StockTable table;
  EXPECT_TRUE(table.read(shippedStockTable(), "stocks").empty());
  const Stock* stock = table.find(name);
  EXPECT_NE(stock, nullptr) << name;
  // A copy goes out, because the table that find looked in ends with this function. An unknown
  // name fails the test but gives an empty Stock, so no null pointer is followed.
  return stock != nullptr ? *stock : Stock{};
}

// A printed line laid out by hand: each text at its column, spaces between
// and after them up to `width`, then CR LF.
struct At {
  int column;
  std::string text;
};
std::string line(int width, const std::vector<At>& texts) {
  std::string out(static_cast<std::size_t>(width), ' ');
  // As many spaces are taken out as text is put in, so the width holds while the texts fit. With
  // width 70, "Hove" at 0 and "Whitby" at 36 leave 32 spaces between them and 28 after. A text
  // running past the width would make the line longer, and a column beyond it would throw.
  for (const At& at : texts) out.replace(static_cast<std::size_t>(at.column), at.text.size(), at.text);
  return out + "\r\n";
}

using Label = std::vector<std::string>;  // its five lines, as typed

// A row of labels, each at its column: the five lines, then the empty lines
// of the pitch.
std::string row(int width, const std::vector<int>& columns, const std::vector<Label>& labels,
                int emptyLines = 1) {
  // Every label must have five entries, and columns at least as many as there are labels: neither
  // is checked. A row 113 wide is 5 * 115 + 2 = 577 bytes.
  std::string out;
  for (std::size_t n = 0; n < 5; ++n) {
    std::vector<At> texts;
    for (std::size_t k = 0; k < labels.size(); ++k) texts.push_back({columns[k], labels[k][n]});
    out += line(width, texts);
  }
  for (int i = 0; i < emptyLines; ++i) out += "\r\n";
  return out;
}

LabelBuffer bufferOf(const Label& from, const Label& to = {}) {
  LabelBuffer buffer;
  for (std::size_t n = 0; n < from.size(); ++n) storeLine(buffer, static_cast<int>(n) + 1, from[n]);
  for (std::size_t n = 0; n < 5; ++n)
    storeLine(buffer, static_cast<int>(n) + 6, n < to.size() ? to[n] : "");
  return buffer;
}

// A merge record as printRecords reads it: five fields of LineLength bytes with no line ends.
// Missing lines become spaces, since a short field would shift all that follow it.
std::string fiveLines(const Label& label) {
  std::string out;
  for (std::size_t n = 0; n < 5; ++n) {
    std::string text = n < label.size() ? label[n] : "";
    text.resize(LabelBuffer::LineLength, ' ');
    out += text;
  }
  return out;
}

// The empty fifth line is needed, as row reads five entries of each label.
const Label Ann{"Ann Smith", "12 Mill Lane, Flat 2", "Hove", "BN3 1AA", ""};
const Label Sender{"Varnello Ltd", "1 High St", "Leeds", "LS1 1AA", ""};
// The number is in three of the lines, so a record in the wrong place or printed twice shows in
// the comparison.
std::vector<Label> records(int count) {
  std::vector<Label> out;
  for (int i = 1; i <= count; ++i)
    out.push_back({"Name " + std::to_string(i), std::to_string(i) + " Quay Road", "Whitby",
                   "YO21 " + std::to_string(i) + "BX", ""});
  return out;
}

// An empty merge selects print, with the job's own label; otherwise printRecords is used and each
// record is printed in the job's copies.
struct Case {
  const char* name;
  const char* stock;
  PrintJob job;
  std::vector<Label> merge;  // none: the job's label in its copies
  std::string pressBefore;   // a font window press sent before the print
  std::string expected;      // after the set-up sequence
};

// The places by hand: the left margin stands over the first label; the next
// begins a label and a gap (3.5 + 1/8 in, 36.25 columns of 10 cpi) further,
// the third at 72.5 columns; a place holds up to the next one's column, the
// last what the printer's line holds after the margin's 10 columns (70 of
// 80, on a wide carriage 126 of 136), at most 40 bytes.
constexpr int TwoUp[] = {0, 36};
// Columns are rounded from the exact distance and not added up: 36.25 gives 36, but twice 36.25 is
// 72.5 and gives 73, not 72.
constexpr int ThreeUp[] = {0, 36, 73};
constexpr int FourInchTwoUp[] = {0, 41};  // 4 + 1/8 in: 41.25 columns

// The row widths follow from the places. Three across end at 73 + 40 = 113, which needs the wide
// carriage. Two across would end at 36 + 40 = 76, so the row stops at 70 and the last place holds
// 34 bytes, or 29 when it begins at column 41.
std::vector<Case> cases() {
  const std::vector<int> two(std::begin(TwoUp), std::end(TwoUp));
  const std::vector<int> three(std::begin(ThreeUp), std::end(ThreeUp));
  const std::vector<int> four(std::begin(FourInchTwoUp), std::end(FourInchTwoUp));
  const std::vector<Label> r = records(7);
  // A place without a label is still filled with spaces, so short rows are as long as full ones.
  const Label blank(5, "");
  auto job = [](LabelType type, int copies, const LabelBuffer& label, bool upper = false) {
    PrintJob j;
    j.type = type;
    j.copies = static_cast<std::int16_t>(copies);
    j.label = label;
    j.upperCase = upper;
    // Both skips are set in every case and show in no expected text: in rows and on sheets the
    // labels follow the stock's pitch instead.
    j.SkipBefore = 3;
    j.SkipAfter = 3;
    return j;
  };
  const LabelBuffer ann = bufferOf(Ann);
  // Ann is the To part only when there is no merge; in a merge each record takes that place beside
  // Sender.
  const LabelBuffer sender = bufferOf(Sender, Ann);
  // The 3-across row is wider than a narrow carriage: 113 columns of 136.
  return {
      {"three copies fill one row of three", "continuous-3.5x15/16-3up",
       job(LabelType::Standard, 3, ann), {}, "", row(113, three, {Ann, Ann, Ann})},
      {"four copies leave two places of the second row blank", "continuous-3.5x15/16-3up",
       job(LabelType::Standard, 4, ann), {}, "",
       row(113, three, {Ann, Ann, Ann}) + row(113, three, {Ann, blank, blank})},
      {"a merge of seven fills rows of three, the last short", "continuous-3.5x15/16-3up",
       job(LabelType::Standard, 1, {}), r, "",
       row(113, three, {r[0], r[1], r[2]}) + row(113, three, {r[3], r[4], r[5]}) +
           row(113, three, {r[6], blank, blank})},
      {"a merge of two records in two copies each", "continuous-3.5x15/16-2up",
       job(LabelType::Standard, 2, {}), {r[0], r[1]}, "",
       row(70, two, {r[0], r[0]}) + row(70, two, {r[1], r[1]})},
      {"a font press before leaves the rows as they are", "continuous-3.5x15/16-3up",
       job(LabelType::Standard, 1, {}), {r[0], r[1], r[2]}, "\a\x1bM",
       row(113, three, {r[0], r[1], r[2]})},
      {"two-part labels two across: From beside To, row by row", "continuous-3.5x15/16-2up",
       job(LabelType::TwoPart, 1, sender), {r[0], r[1]}, "",
       row(70, two, {Sender, r[0]}) + row(70, two, {Sender, r[1]})},
      {"two-part copies after a font press", "continuous-3.5x15/16-2up",
       job(LabelType::TwoPart, 2, sender), {}, "\a\x1b\x0e",
       row(70, two, {Sender, Ann}) + row(70, two, {Sender, Ann})},
      {"two-part labels three across leave the third place blank", "continuous-3.5x15/16-3up",
       job(LabelType::TwoPart, 1, sender), {r[0]}, "", row(113, three, {Sender, r[0], blank})},
      {"4 in labels two across: the last place stops at the end of the printer's line",
       "continuous-4x15/16-2up", job(LabelType::Standard, 2, ann), {}, "",
       row(70, four, {Ann, Ann})},
      {"larger labels one across take the lines of their pitch", "continuous-4x1-7/16",
       job(LabelType::Standard, 2, ann), {}, "",
       row(40, {0}, {Ann}, 4) + row(40, {0}, {Ann}, 4)},
      {"on sheets each label goes out as one across, for its cell", "avery-l7160",
       job(LabelType::Standard, 1, {}), {r[0], r[1]}, "", row(40, {0}, {r[0]}) + row(40, {0}, {r[1]})},
      {"on sheets a two-part label is two cells, From then To", "avery-5160",
       job(LabelType::TwoPart, 1, sender), {r[0], r[1]}, "",
       row(40, {0}, {Sender}) + row(40, {0}, {r[0]}) + row(40, {0}, {Sender}) + row(40, {0}, {r[1]})},
      {"upper case on every place", "continuous-3.5x15/16-2up",
       job(LabelType::Standard, 2, ann, true), {}, "",
       row(70, two,
           {{"ANN SMITH", "12 MILL LANE, FLAT 2", "HOVE", "BN3 1AA", ""},
            {"ANN SMITH", "12 MILL LANE, FLAT 2", "HOVE", "BN3 1AA", ""}})},
  };
}

TEST(StockPrinter, LaysLabelsOutInRowsAsByHand) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    MemoryPrinterTarget target;
    PrinterStream stream{&target};
    if (!c.pressBefore.empty()) {
      // The press is ended as a job of its own, but the target keeps both jobs' bytes, so it comes
      // first in the expected text.
      stream.print(c.pressBefore);
      stream.endJob();
    }
    const Stock stock = shipped(c.stock);
    ASSERT_EQ(StockPrinter::problem(c.job, stock), "");
    StockPrinter printer(stream, stock);
    if (c.merge.empty()) {
      printer.print(c.job);
    } else {
      // All records are handed over in one piece, which the printer must split itself; seven of
      // them also have to cross from row to row. The string has to outlive the print, because next
      // only points into it.
      std::string lines;
      for (const Label& label : c.merge) lines += fiveLines(label);
      bool given = false;
      printer.printRecords(c.job, [&](std::string_view& next) {
        if (given) return false;
        given = true;
        next = lines;
        return true;
      });
    }
    const std::string expected = c.pressBefore + SetUpBytes + c.expected;
    EXPECT_EQ(target.text(), expected);
    // The bytes a count of labels takes, as the count of a fault reads them.
    const std::uint64_t labels =
        c.merge.empty() ? static_cast<std::uint64_t>(c.job.copies)
                        : c.merge.size() * static_cast<std::uint64_t>(c.job.copies);
    // The set-up sequence is not counted, and a row counts whole even if partly blank: four copies
    // three across are two rows, 1154 bytes. A From and To pair is one label.
    EXPECT_EQ(StockPrinter::printBytes(c.job, stock, labels), c.expected.size());
    EXPECT_EQ(stream.width(), PrinterStream::Width) << "the stream's width is put back";
  }
}

TEST(StockPrinter, OnTheDefaultStockEveryByteIsTheLabelPrintersOwn) {
  const Stock stock = shipped(DefaultStockName);
  // Skips and blanked punctuation are set as well, so the comparison covers the options that rows
  // treat differently.
  for (LabelType type : {LabelType::Standard, LabelType::TwoPart}) {
    PrintJob job;
    job.type = type;
    job.copies = 3;
    job.label = bufferOf(Sender, Ann);
    job.noPunctuation = true;
    job.SkipBefore = 2;
    job.SkipAfter = 0;
    MemoryPrinterTarget plain;
    PrinterStream plainStream{&plain};
    LabelPrinter(plainStream).print(job);
    MemoryPrinterTarget onStock;
    PrinterStream stockStream{&onStock};
    EXPECT_TRUE(StockPrinter::plain(job, stock));
    StockPrinter(stockStream, stock).print(job);
    EXPECT_EQ(onStock.text(), plain.text());
  }
  // Two-part labels one across keep their skips on any stock.
  PrintJob twoPart;
  // The stock's larger pitch does not matter here: one across, a two-part label is spaced by its
  // own skips.
  twoPart.type = LabelType::TwoPart;
  EXPECT_TRUE(StockPrinter::plain(twoPart, shipped("continuous-4x1-7/16")));
}

TEST(StockPrinter, BlankedPunctuationKeepsEveryLabelInItsColumn) {
  PrintJob job;
  job.copies = 2;
  job.noPunctuation = true;
  job.label = bufferOf({"St. Ann's", "Hove, BN3"});
  MemoryPrinterTarget target;
  PrinterStream stream{&target};
  StockPrinter(stream, shipped("continuous-3.5x15/16-2up")).print(job);
  // In a row the points become spaces, not the NUL bytes a label printed alone gets. A byte that
  // took no column would pull the second label to the left.
  const Label blanked{"St  Ann s", "Hove  BN3", "", "", ""};
  EXPECT_EQ(target.text(), SetUpBytes + row(70, {0, 36}, {blanked, blanked}));
}

TEST(StockPrinter, RefusesWhatTheStockCannotTake) {
  PrintJob standard;
  PrintJob twoPart;
  twoPart.type = LabelType::TwoPart;
  // A changed copy of a shipped stock. The height goes down with the pitch, so that the label is
  // not taller than the step to the next one.
  Stock low = shipped("continuous-3.5x15/16-2up");
  low.pitchDown = 0.5;
  low.labelHeight = 0.5;
  EXPECT_EQ(StockPrinter::problem(standard, shipped("avery-l7160")), "");
  EXPECT_EQ(StockPrinter::problem(standard, low),
            "'continuous-3.5x15/16-2up' is less than the five lines of a label from one label to "
            "the next");
  // An odd number of places is no reason to refuse two-part labels: the third stays blank.
  EXPECT_EQ(StockPrinter::problem(twoPart, shipped("continuous-3.5x15/16-3up")), "");
}

TEST(StockPrinter, CountsTheLabelsWhosePlaceCutsTheirText) {
  const Stock stock = shipped("continuous-3.5x15/16-2up");
  struct Cut {
    const char* name;
    Label label;
    int copies;
    std::uint64_t cut;
  };
  // Three copies two across stand in the first, last and first place. So 35 characters are cut
  // once, in the 34 of the last place, and 37 in all three. Labels are counted, not lines, and a
  // cut in the fifth line counts like one in the first.
  const std::vector<Cut> cases = {
      // The places hold 36 and 34: the printer's line ends at the 70th column.
      {"34 characters fit every place", {std::string(34, 'x')}, 2, 0},
      {"a 35th is cut from the last place, not the first", {"", "", "", "", std::string(35, 'x')}, 3, 1},
      {"a 37th is cut from both", {std::string(37, 'x')}, 3, 3},
      {"trailing spaces are never text", {std::string(34, 'x') + "    "}, 2, 0},
  };
  for (const Cut& c : cases) {
    SCOPED_TRACE(c.name);
    PrintJob job;
    job.copies = static_cast<std::int16_t>(c.copies);
    job.label = bufferOf(c.label);
    MemoryPrinterTarget target;
    PrinterStream stream{&target};
    // A new printer for each case, so that cutLabels holds the cuts of this print alone.
    StockPrinter printer(stream, stock);
    printer.print(job);
    EXPECT_EQ(printer.cutLabels(), c.cut);
  }
}

}  // namespace
}  // namespace varnello
