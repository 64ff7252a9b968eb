// A print on sheets of labels, as the built program makes it: into a PDF of
// the sheets, written to a file or sent as a PDF job to a private cupsd.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/devices/cups_server.h"
#include "tests/devices/scratch_dir.h"
#include "tests/print_cli/print_run.h"

namespace varnello {
namespace {

namespace fs = std::filesystem;

std::string commandOutput(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string text;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) text.append(block, got);
  ::pclose(pipe);
  return text;
}

// Each page of the PDF as pdftotext -layout lays it out, a string a line.
std::vector<std::vector<std::string>> pagesOf(const std::string& pdf) {
  std::vector<std::vector<std::string>> pages(1);
  std::istringstream in(commandOutput("pdftotext -layout '" + pdf + "' -"));
  for (std::string line; std::getline(in, line);) {
    std::size_t feed = 0;
    while ((feed = line.find('\f')) != std::string::npos) {
      pages.back().push_back(line.substr(0, feed));
      pages.emplace_back();
      line.erase(0, feed + 1);
    }
    pages.back().push_back(line);
  }
  while (!pages.empty() && pages.back().size() <= 1 && (pages.back().empty() || pages.back()[0].empty()))
    pages.pop_back();
  return pages;
}

struct Placed {
  std::size_t page = 0;  // from 1
  std::size_t line = 0;  // of pdftotext's page
  std::size_t column = 0;
};

// Where "Name N" stands for each record N.
std::map<int, Placed> records(const std::vector<std::vector<std::string>>& pages) {
  std::map<int, Placed> found;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (std::size_t l = 0; l < pages[p].size(); ++l)
      for (std::size_t at = pages[p][l].find("Name "); at != std::string::npos;
           at = pages[p][l].find("Name ", at + 1))
        found[std::stoi(pages[p][l].substr(at + 5))] = {p + 1, l, at};
  return found;
}

std::string forty() {
  std::string csv;
  for (int i = 1; i <= 40; ++i)
    csv.append("Name ").append(std::to_string(i)).append(",Street ").append(std::to_string(i)).append("\n");
  return csv;
}

// Record N of a print from cell `first` of a sheet `across` x `rows`: its
// page, and its row and column there.
struct Cell {
  std::size_t page;
  int row;
  int column;
};
Cell cellOf(int record, int first, int across, int rows) {
  const int index = record - 1 + first - 1;
  const int perPage = across * rows;
  return {static_cast<std::size_t>(index / perPage + 1), (index % perPage) / across, index % across};
}

// The records found lie in the cells the datasheet gives them: every record
// of a row of cells on one line, in the order of the columns, the rows one
// below the other.
void expectInCells(const std::map<int, Placed>& found, int records, int first, int across, int rows) {
  ASSERT_EQ(found.size(), static_cast<std::size_t>(records));
  std::map<std::pair<std::size_t, int>, std::size_t> lineOfRow;
  std::map<int, std::size_t> columnOf;
  for (int n = 1; n <= records; ++n) {
    SCOPED_TRACE("record " + std::to_string(n));
    const Cell cell = cellOf(n, first, across, rows);
    const Placed& at = found.at(n);
    EXPECT_EQ(at.page, cell.page);
    const auto row = lineOfRow.emplace(std::pair(cell.page, cell.row), at.line).first;
    EXPECT_EQ(at.line, row->second) << "a row of cells is one line";
    const auto column = columnOf.emplace(cell.column, at.column).first;
    EXPECT_NEAR(static_cast<double>(at.column), static_cast<double>(column->second), 1.0)
        << "a column of cells is one column";
  }
  // Rows lie below each other, columns left to right.
  for (int n = 2; n <= records; ++n) {
    const Cell a = cellOf(n - 1, first, across, rows);
    const Cell b = cellOf(n, first, across, rows);
    if (a.page == b.page && a.row == b.row) {
      EXPECT_LT(found.at(n - 1).column, found.at(n).column);
    }
    if (a.page == b.page && a.row < b.row) {
      EXPECT_LT(found.at(n - 1).line, found.at(n).line);
    }
  }
}

class SheetPrint : public ScratchDirTest {};

TEST_F(SheetPrint, FortyRecordsOnL7160FromCellFiveGoIntoAPdfFileInTheirCells) {
  writeBytes("forty.csv", forty());
  const PrintRun ran = runVarnello(fs::current_path(), {"print", "--merge", "forty.csv", "--stock",
                                                        "avery-l7160", "--first-cell", "5",
                                                        "--printer", "sheets.pdf"});
  ASSERT_EQ(ran.status, 0) << ran.errors;
  EXPECT_EQ(ran.errors, "");
  EXPECT_NE(commandOutput("pdfinfo sheets.pdf").find("(A4)"), std::string::npos);
  const auto pages = pagesOf("sheets.pdf");
  // 17 labels on the first sheet (cells 5 to 21), 21 on the second, 2 on the third.
  ASSERT_EQ(pages.size(), 3u);
  expectInCells(records(pages), 40, 5, 3, 7);
  // Cell 5 is the second row's middle one: record 1 stands over record 4,
  // right of record 3, which begins the third row.
  const std::map<int, Placed> found = records(pages);
  EXPECT_NEAR(static_cast<double>(found.at(1).column), static_cast<double>(found.at(4).column), 1.0);
  EXPECT_LT(found.at(3).column, found.at(1).column);
  EXPECT_LT(found.at(1).line, found.at(3).line);
}

TEST_F(SheetPrint, TextThatRunsOffACellIsListedWithItsSheetAndCell) {
  // L7651: 38.1 x 21.2 mm, five lines of 1/6 in do not fit, nor 36 characters.
  writeBytes("list.csv", "A name that runs past the edge of it,x\nB,y,z,w,v\n");
  const PrintRun ran = runVarnello(fs::current_path(), {"print", "--merge", "list.csv", "--stock",
                                                        "avery-l7651", "--first-cell", "3",
                                                        "--printer", "small.pdf"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.errors,
            "label 1 (sheet 1, cell 3): line 1 runs past the right edge of the label\n"
            "label 2 (sheet 1, cell 4): line 5 crosses into the next label\n");
}

TEST_F(SheetPrint, ATargetThatTakesRawBytesOrAPdfForContinuousStockIsRefused) {
  writeBytes("a.csv", "Ann,1 Mill Lane\n");
  struct Refusal {
    std::vector<std::string> args;
    std::string said;
  };
  const std::vector<Refusal> cases = {
      {{"--stock", "avery-5160", "--printer", "out.prn"},
       "varnello print: 'avery-5160' is a stock of sheets for a laser or inkjet printer: print it to "
       "a CUPS queue (--printer cups:QUEUE or ipp://...) or into --printer FILE.pdf; 'out.prn' "
       "takes ESC/P bytes as they are\n"},
      {{"--stock", "avery-5160", "--printer", "|cat"},
       "varnello print: 'avery-5160' is a stock of sheets for a laser or inkjet printer: print it to "
       "a CUPS queue (--printer cups:QUEUE or ipp://...) or into --printer FILE.pdf; '|cat' "
       "takes ESC/P bytes as they are\n"},
      {{"--printer", "out.pdf"},
       "varnello print: 'out.pdf' would be a PDF, which takes a stock of sheets; "
       "'continuous-3.5x15/16' is continuous, printed as ESC/P (--preview out.pdf draws it)\n"},
      {{"--first-cell", "2", "--printer", "out.prn"},
       "varnello print: --first-cell is for a stock of sheets; 'continuous-3.5x15/16' is continuous\n"},
      {{"--stock", "avery-l7160", "--first-cell", "22", "--printer", "out.pdf"},
       "varnello print: --first-cell 22 is past the last of the 21 labels of a sheet of avery-l7160\n"},
      {{"--stock", "avery-l7160", "--preview", "-"},
       "varnello print: --preview: sheets of labels are drawn into OUT.pdf or OUT.png\n"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.said);
    std::vector<std::string> args = {"print", "--merge", "a.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const PrintRun ran = runVarnello(fs::current_path(), args);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.errors, c.said);
    EXPECT_FALSE(fs::exists("out.prn"));
    EXPECT_FALSE(fs::exists("out.pdf"));
  }
}

class SheetPrintToCups : public ScratchDirTest {
 protected:
  PrintRun print(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"print"};
    all.insert(all.end(), args.begin(), args.end());
    return runVarnello(fs::current_path(), all, std::nullopt,
                       {"env", "CUPS_SERVER=" + server_.socketPath()});
  }
  CupsServer server_;
};

TEST_F(SheetPrintToCups, FortyRecordsArriveAsAPdfJobWithEachRecordInItsCell) {
  if (!server_.failure().empty()) GTEST_SKIP() << server_.failure();
  const std::string received = server_.out("job.pdf");
  const std::string format = server_.out("format");
  ASSERT_TRUE(server_.addQueue("sheets", "echo \"$CONTENT_TYPE\" > " + format + "\ncat \"$JOB\" > " + received))
      << server_.errorLog();
  writeBytes("forty.csv", forty());
  const PrintRun ran =
      print({"--merge", "forty.csv", "--stock", "avery-l7160", "--first-cell", "5", "--printer", "cups:sheets"});
  ASSERT_EQ(ran.status, 0) << ran.errors << server_.errorLog();
  // The print ends when CUPS has completed the job: the backend has had it.
  EXPECT_EQ(CupsServer::readAll(format), "application/pdf\n");
  const auto pages = pagesOf(received);
  ASSERT_EQ(pages.size(), 3u) << server_.errorLog();
  expectInCells(records(pages), 40, 5, 3, 7);
  EXPECT_TRUE(server_.pendingJobs().empty());
}

TEST_F(SheetPrintToCups, AQueueThatFailsTheJobCountsNoLabelAndResumesWithTheSameCells) {
  if (!server_.failure().empty()) GTEST_SKIP() << server_.failure();
  ASSERT_TRUE(server_.addQueue("broken", "cat \"$JOB\" > /dev/null\nexit 1")) << server_.errorLog();
  writeBytes("forty.csv", forty());
  const PrintRun ran =
      print({"--merge", "forty.csv", "--stock", "avery-l7160", "--first-cell", "5", "--printer", "cups:broken"});
  EXPECT_EQ(ran.status, 74) << ran.errors;
  EXPECT_NE(ran.errors.find("varnello print: 0 of 40 labels went to the printer"), std::string::npos)
      << ran.errors;
  EXPECT_NE(ran.errors.find("to go on with record 1:\n  " + std::string(VARNELLO_BINARY) +
                            " print --merge forty.csv --stock avery-l7160 --first-cell 5 --printer "
                            "cups:broken --start-at 1\n"),
            std::string::npos)
      << ran.errors;
}

}  // namespace
}  // namespace varnello
