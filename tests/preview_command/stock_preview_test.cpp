// `varnello preview --stock`: labels side by side where the stock puts them,
// read back from the PDF's text, the PNG's pixels and the terminal's frames.

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "preview/page_painter.h"
#include "tests/devices/scratch_dir.h"

namespace varnello {
namespace {

struct Ran {
  int status = -1;
  std::string out;  // standard output and error together
};

Ran varnello(const std::string& args) {
  std::string command = "'";
  command.append(VARNELLO_BINARY).append("' ").append(args).append(" 2>&1");
  FILE* pipe = ::popen(command.c_str(), "r");
  Ran ran;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) ran.out.append(block, got);
  const int raw = ::pclose(pipe);
  ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return ran;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The columns at which the words stand on one line, in the order given;
// none when no line holds them all in that order.
std::vector<std::size_t> sameLine(const std::vector<std::string>& lines,
                                  const std::vector<std::string>& words) {
  for (const std::string& line : lines) {
    std::vector<std::size_t> at;
    std::size_t from = 0;
    for (const std::string& word : words) {
      const std::size_t found = line.find(word, from);
      if (found == std::string::npos) break;
      at.push_back(found);
      from = found + word.size();
    }
    if (at.size() == words.size()) return at;
  }
  return {};
}

class StockPreview : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    std::string csv;
    for (int i = 1; i <= 7; ++i)
      csv.append("Name ").append(std::to_string(i)).append(",Street ").append(std::to_string(i)).append("\n");
    put("seven.csv", csv);
    ASSERT_EQ(varnello("print --merge seven.csv --stock continuous-3.5x15/16-3up --printer job.prn")
                  .status,
              0);
    // The same records on the screen's stock, one across.
    ASSERT_EQ(varnello("print --merge seven.csv --printer one.prn").status, 0);
  }
};

std::string commandOutput(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string text;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) text.append(block, got);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return text;
}

struct Word {
  double x = 0;
  double y = 0;
  std::string text;
};

// The words of the PDF with where they begin, in points, as pdftotext finds them.
std::vector<Word> pdfWords(const std::string& pdf) {
  std::vector<Word> words;
  for (const std::string& line : linesOf(commandOutput("pdftotext -bbox '" + pdf + "' -"))) {
    const std::size_t x = line.find("xMin=\"");
    const std::size_t y = line.find("yMin=\"");
    const std::size_t open = line.find('>');
    const std::size_t close = line.find("</word>");
    if (x == std::string::npos || y == std::string::npos || close == std::string::npos) continue;
    words.push_back({std::stod(line.substr(x + 6)), std::stod(line.substr(y + 6)),
                     line.substr(open + 1, close - open - 1)});
  }
  return words;
}

TEST_F(StockPreview, APdfShowsEachRecordInTheCellTheStockPutsIt) {
  const Ran drawn = varnello("preview job.prn --stock continuous-3.5x15/16-3up -o labels.pdf");
  ASSERT_EQ(drawn.status, 0) << drawn.out;
  EXPECT_EQ(drawn.out, "") << "no label in trouble";
  // "Name N": where record N begins. A printed line is one run of text, in
  // draft's cells of 10 cpi (7.2 pt) from where it begins.
  std::vector<Word> records(8);
  for (const Word& word : pdfWords("labels.pdf"))
    for (std::size_t at = word.text.find("Name "); at != std::string::npos;
         at = word.text.find("Name ", at + 1))
      records.at(std::stoul(word.text.substr(at + 5))) = {word.x + 7.2 * static_cast<double>(at), word.y, "Name"};
  // By hand: the left margin is 1 in from the paper's edge, the next places
  // 36 and 73 columns of 10 cpi further on; the rows are 1 in apart.
  const double places[] = {72, 72 + 36 * 7.2, 72 + 73 * 7.2};
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    EXPECT_NEAR(records[n].x, places[(n - 1) % 3], 1.0);
    EXPECT_NEAR(records[n].y, records[1].y + 72 * ((n - 1) / 3), 1.0);
  }
  const std::string layout = commandOutput("pdftotext -layout labels.pdf -");
  const std::vector<std::string> lines = linesOf(layout);
  EXPECT_EQ(sameLine(lines, {"Name 1", "Name 2", "Name 3"}).size(), 3u) << layout;
  EXPECT_EQ(sameLine(lines, {"Name 4", "Name 5", "Name 6"}).size(), 3u) << layout;
  EXPECT_NE(layout.find("Labels 1-9, continuous-3.5x15/16-3up: 3.5 x 0.9375 in labels at 1 in pitch, 3 across"),
            std::string::npos)
      << layout;
}

TEST_F(StockPreview, EliteBeforeMovesTheColumnsAndTheListNamesEachLabelItMoved) {
  // Elite, as the font window sends it, then the same print.
  std::string elite = "\a\x1bM";
  elite += get("job.prn");
  put("elite.prn", elite);
  const Ran drawn = varnello("preview elite.prn --stock continuous-3.5x15/16-3up -o -");
  EXPECT_EQ(drawn.status, 0);
  // At 12 cpi the second place begins left of its label, and the third
  // lands on the second label's right half: in every row with a label there.
  for (const char* said : {"label 2: line 1 starts left of the label\n",
                           "label 2: line 1 runs past the right edge of the label\n",
                           "label 5: line 1 starts left of the label\n"})
    EXPECT_NE(drawn.out.find(said), std::string::npos) << said << drawn.out;
  EXPECT_EQ(drawn.out.find("label 1: "), std::string::npos) << drawn.out;
  EXPECT_EQ(drawn.out.find("label 7: "), std::string::npos) << drawn.out;
}

// What varnello print lays out on each stock of continuous labels prints on
// them without trouble: every line within the printer's line and its label.
TEST_F(StockPreview, EachStockAcrossPrintsItsLabelsWithinThemAndThePrintersLine) {
  for (const char* stock : {"continuous-3.5x15/16-2up", "continuous-3.5x15/16-3up",
                            "continuous-4x15/16-2up", "continuous-4x1-7/16"}) {
    SCOPED_TRACE(stock);
    const std::string printed = std::string("print --merge seven.csv --stock ") + stock + " --printer s.prn";
    ASSERT_EQ(varnello(printed).status, 0);
    const Ran drawn = varnello(std::string("preview s.prn --stock ") + stock + " -o -");
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    EXPECT_EQ(drawn.out.find(" !"), std::string::npos) << "no label in trouble:\n" << drawn.out;
    EXPECT_EQ(drawn.out.find("label "), std::string::npos) << drawn.out;
    // A label's lines one below the other.
    const std::vector<std::string> lines = linesOf(drawn.out);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i].find("Name 1 ") != std::string::npos) {
        EXPECT_NE(lines[i + 1].find("Street 1 "), std::string::npos) << drawn.out;
      }
    ::unlink("s.prn");
  }
}

TEST_F(StockPreview, TheTerminalFramesTheLabelsOfARowSideBySide) {
  const Ran drawn = varnello("preview job.prn --stock continuous-3.5x15/16-3up -o -");
  ASSERT_EQ(drawn.status, 0) << drawn.out;
  const std::vector<std::string> lines = linesOf(drawn.out);
  EXPECT_EQ(sameLine(lines, {"\u2500 1 ", "\u2500 2 ", "\u2500 3 "}).size(), 3u) << drawn.out;
  EXPECT_EQ(sameLine(lines, {"Name 1", "\u2502", "Name 2", "\u2502", "Name 3"}).size(), 5u) << drawn.out;
  EXPECT_EQ(sameLine(lines, {"\u2500 7 ", "\u2500 8 ", "\u2500 9 "}).size(), 3u) << drawn.out;
}

// Dark pixels in a box of the image, in inches from its top left.
int inkIn(cairo_surface_t* image, double left, double top, double width, double height) {
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const double dpi = 150;
  int dark = 0;
  for (int y = static_cast<int>(top * dpi); y < static_cast<int>((top + height) * dpi); ++y)
    for (int x = static_cast<int>(left * dpi); x < static_cast<int>((left + width) * dpi); ++x) {
      const auto* pixel = reinterpret_cast<const std::uint32_t*>(data + y * stride) + x;
      const std::uint32_t p = *pixel;
      if (((p >> 16) & 0xff) < 80 && ((p >> 8) & 0xff) < 80 && (p & 0xff) < 80) ++dark;
    }
  return dark;
}

TEST_F(StockPreview, APngHasTheFirstRowsTextWhereTheStockPutsEachLabel) {
  const Ran drawn = varnello("preview job.prn --stock continuous-3.5x15/16-3up -o row.png");
  ASSERT_EQ(drawn.status, 0) << drawn.out;
  cairo_surface_t* image = cairo_image_surface_create_from_png("row.png");
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  // The first 3 labels: one row, 1 in high under the legend, as wide as the
  // stock (3 labels, 2 gaps, 2 strips).
  const double legend = LegendHeight / UnitsPerInch;
  EXPECT_EQ(cairo_image_surface_get_height(image), static_cast<int>(std::ceil((legend + 1) * 150)));
  EXPECT_GE(cairo_image_surface_get_width(image), static_cast<int>(11.25 * 150));
  // The first line, 1/24 in below the legend and the label's top, in each
  // place: the margin (1 in), then 3.6 and 7.3 in further (36 and 73 columns).
  const double line = legend + 1.0 / 24;
  for (double left : {1.0, 4.6, 8.3}) {
    SCOPED_TRACE(left);
    EXPECT_GT(inkIn(image, left, line, 0.55, 1.0 / 6), 20);
    // Beside the text, the rest of the label's line is blank.
    EXPECT_EQ(inkIn(image, left + 0.8, line, 1.5, 1.0 / 6), 0);
  }
  // Between the labels' texts, nothing.
  EXPECT_EQ(inkIn(image, 3.3, line, 1.2, 1.0 / 6), 0);
  cairo_surface_destroy(image);
}

// Avery 5160 from its datasheet: 2-5/8 x 1 in labels, 3 across at 2-3/4 in,
// 10 down at 1 in, from 3/16 in left and 1/2 in top. Text begins an eighth
// of an inch into a cell, 1/24 in below its top.
TEST_F(StockPreview, ASheetPngHasEachLabelInItsCellFromTheFirstCellOn) {
  const Ran drawn = varnello("preview one.prn --stock avery-5160 --first-cell 2 -o sheet.png");
  ASSERT_EQ(drawn.status, 0) << drawn.out;
  cairo_surface_t* image = cairo_image_surface_create_from_png("sheet.png");
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), static_cast<int>(8.5 * 150));
  EXPECT_EQ(cairo_image_surface_get_height(image), 11 * 150);
  auto textOf = [&](int cell) {
    const int row = (cell - 1) / 3;
    const int column = (cell - 1) % 3;
    return inkIn(image, 3.0 / 16 + column * 2.75 + 0.125, 0.5 + row + 1.0 / 24 + 0.01, 0.6,
                 1.0 / 6 - 0.02);
  };
  // The seven records of the stream in cells 2 to 8; the first and the ninth
  // cells are blank.
  EXPECT_EQ(textOf(1), 0);
  for (int cell = 2; cell <= 8; ++cell) EXPECT_GT(textOf(cell), 20) << "cell " << cell;
  EXPECT_EQ(textOf(9), 0);
  cairo_surface_destroy(image);

  // The same as a PDF: a page of US Letter, record 1 in cell 2.
  ASSERT_EQ(varnello("preview one.prn --stock avery-5160 --first-cell 2 -o sheet.pdf").status, 0);
  std::vector<Word> records(8);
  for (const Word& word : pdfWords("sheet.pdf"))
    for (std::size_t at = word.text.find("Name "); at != std::string::npos;
         at = word.text.find("Name ", at + 1))
      records.at(std::stoul(word.text.substr(at + 5))) = {word.x + 7.2 * static_cast<double>(at), word.y, "Name"};
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    const int cell = n + 1;
    EXPECT_NEAR(records[n].x, (3.0 / 16 + ((cell - 1) % 3) * 2.75 + 0.125) * 72, 1.5);
    EXPECT_NEAR(records[n].y, records[1].y + 72 * ((cell - 1) / 3), 1.0);
  }
  EXPECT_NE(commandOutput("pdfinfo sheet.pdf").find("612 x 792 pts (letter)"), std::string::npos);
}

TEST_F(StockPreview, ASheetIsDrawnIntoAPdfOrPngOnlyAndFromACellItHas) {
  struct Refusal {
    const char* args;
    const char* said;
  };
  const Refusal cases[] = {
      {"--stock avery-5160 -o -", "varnello preview: --output: sheets of labels are drawn into OUT.pdf or OUT.png\n"},
      {"--stock avery-5160 --first-cell 31 -o a.pdf",
       "varnello preview: --first-cell 31 is past the last of the 30 labels of a sheet of avery-5160\n"},
      {"--first-cell 2 -o a.pdf",
       "varnello preview: --first-cell is for a stock of sheets; 'continuous-3.5x15/16' is continuous\n"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.args);
    const Ran ran = varnello(std::string("preview job.prn ") + c.args);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, c.said);
  }
}

}  // namespace
}  // namespace varnello
