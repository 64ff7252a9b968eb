// The label stock on the command line: the table, the user's own, and a
// print on stock with labels side by side as the built program makes it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/devices/scratch_dir.h"
#include "tests/print_cli/print_run.h"
#include "toolkit/devices/file_printer_target.h"

namespace varnello {
namespace {

namespace fs = std::filesystem;

// Runs the program with the scratch directory as $XDG_CONFIG_HOME, so that
// ./varnello/stocks is the user's table.
class StockCommandTest : public ScratchDirTest {
 protected:
  // `env` comes first, so the variable is set for the words in `wrap` as well as for the program
  // they start. With `wrap` empty, `env` starts the program directly.
  PrintRun run(const std::vector<std::string>& args, const std::vector<std::string>& wrap = {}) {
    std::vector<std::string> words = {"env", "XDG_CONFIG_HOME=" + fs::current_path().string()};
    words.insert(words.end(), wrap.begin(), wrap.end());
    return runVarnello(fs::current_path(), args, std::nullopt, words);
  }
  // What the program wrote on standard output, with its exit status.
  std::string output(const std::vector<std::string>& args, int& status) {
    // The shell that popen starts splits this line, so each word stands in single quotes; an
    // argument must not hold a single quote itself.
    std::string command = "XDG_CONFIG_HOME='" + fs::current_path().string() + "' '" +
                          std::string(VARNELLO_BINARY) + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    // Standard error joins the text, so an error message shows up in a failed expectation that
    // prints the listing.
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) text.append(block, got);
    // The loop above has read to the end of the output before this waits for the command; `raw` is
    // a wait status, not yet an exit status.
    const int raw = ::pclose(pipe);
    // A command that did not exit normally gives -1, which no exit status equals.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return text;
  }
  // The path is relative, so it is the user's table only while the current directory is the one
  // `run` and `output` pass as XDG_CONFIG_HOME. A second call replaces the table.
  static void userTable(const std::string& text) {
    fs::create_directories("varnello");
    writeBytes("varnello/stocks", text);
  }
  // Two fields a record and no heading line: csv(2) is "Name 1,1 Quay Road" and "Name 2,2 Quay
  // Road".
  static std::string csv(int records) {
    std::string text;
    for (int i = 1; i <= records; ++i)
      text += "Name " + std::to_string(i) + "," + std::to_string(i) + " Quay Road\n";
    return text;
  }
};

TEST_F(StockCommandTest, ListsTheShippedStocksAndTheUsersOwn) {
  int status = -1;
  std::string listing = output({"--list-stocks"}, status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(listing.find("continuous-3.5x15/16-3up  continuous  3 across, 3.5 x 0.9375 in at 1 in\n"),
            std::string::npos)
      << listing;
  // The first and the last find differ as soon as the mark stands twice.
  EXPECT_EQ(listing.find("(default)"), listing.rfind("(default)")) << "one default";
  // `default shop` moves the mark to the user's stock, which the listing and the help text below
  // must both show.
  userTable("# the shop's\nshop continuous label 4x1 pitch 1 across 2 gap 0.2\ndefault shop\n");
  listing = output({"--list-stocks"}, status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(listing.find("shop                      continuous  2 across, 4 x 1 in at 1 in  (default)\n"),
            std::string::npos)
      << listing;
  const std::string help = output({"--help"}, status);
  EXPECT_NE(help.find("\nLabel stock here: shop (2 across, 4 x 1 in at 1 in)\n"), std::string::npos)
      << help;
}

TEST_F(StockCommandTest, AFaultyTableOrAnUnknownStockIsRefusedBeforeAnythingIsPrinted) {
  writeBytes("a.csv", csv(2));
  struct Refusal {
    const char* name;
    // Empty means that the user has no table file at all, not an empty one.
    std::string table;
    std::vector<std::string> args;
    int status;
    std::string said;
  };
  const std::string file = (fs::current_path() / "varnello" / "stocks").string();
  const std::vector<Refusal> cases = {
      {"a bad line of the user's table", "ok continuous label 1x1 pitch 1\nbad continuous label 1x1\n",
       {"print", "--merge", "a.csv", "--printer", "out.prn"}, 78,
       "varnello print: " + file + ":2: continuous stock needs 'pitch'\n"
       "varnello print: the table of label stocks cannot be used\n"},
      {"an unknown stock", "", {"print", "--merge", "a.csv", "--printer", "out.prn", "--stock", "roll"},
       2, "varnello print: --stock: 'roll' is no label stock here; 'varnello --list-stocks' lists them\n"},
      {"the screen with an unknown stock", "", {"--stock", "roll", "--printer", "out.prn"}, 2,
       "varnello: --stock: 'roll' is no label stock here; 'varnello --list-stocks' lists them\n"},
      {"preview with --stock and --label", "",
       {"preview", "--stock", "avery-5160", "--label", "2x1", "-o", "a.pdf", "a.csv"}, 2,
       "varnello preview: --stock names a stock of the table; --label, --pitch and --two-part "
       "describe one: give one or the other\nTry 'varnello preview --help'.\n"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory: a faulty table left from the case before would be refused
    // first and hide the message expected here.
    fs::remove_all("varnello");
    if (!c.table.empty()) userTable(c.table);
    const PrintRun ran = run(c.args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.errors, c.said);
    // The target must not even be created, which also leaves the check meaningful for the next
    // case.
    EXPECT_FALSE(fs::exists("out.prn"));
  }
}

// Three across, 3.5 x 15/16 in at 1 in: a row is five lines of 113 columns
// and their CR LF, and an empty line.
constexpr std::size_t RowBytes = 5 * (113 + 2) + 2;

TEST_F(StockCommandTest, AFaultOnStockThreeAcrossCountsWholeRowsAndTheResumeGivesTheRest) {
  writeBytes("list.csv", csv(3000));
  const std::vector<std::string> args = {"print", "--merge", "list.csv", "--stock",
                                         "continuous-3.5x15/16-3up", "--printer", "part1.prn"};
  // The file takes bytes up to its limit: the rows whose every byte went in
  // count.
  const std::uint64_t taken = FilePrinterTarget::RegularFileBlockSize + 1000;
  // The shell takes the last "sh" as $0, and "$@" is the program with its arguments. An ignored
  // signal stays ignored across exec, so a write past the limit fails with an error the program
  // can report, where XFSZ would otherwise kill it. The limit must stay below the 577003 bytes of
  // the whole print, or nothing fails.
  const PrintRun failed = run(args, {"sh", "-c",
                                     "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(taken) +
                                         " \"$@\"",
                                     "sh"});
  ASSERT_EQ(failed.status, 74) << failed.errors;
  // Three bytes come before the first row, and the division drops a row written in part. Were
  // `taken` 4000, 3997 / 577 would give 6 rows, so 18 labels and a resume at record 19.
  const long rows = static_cast<long>((taken - 3) / RowBytes);
  const long labels = 3 * rows;
  EXPECT_NE(failed.errors.find("varnello print: " + std::to_string(labels) + " of 3000 labels went"),
            std::string::npos)
      << failed.errors;
  // As whole rows are counted, this record is the first of a row, so the resumed print fills its
  // rows just as the whole print does.
  const std::string next = std::to_string(labels + 1);
  EXPECT_NE(failed.errors.find("to go on with record " + next + ":\n  " + std::string(VARNELLO_BINARY) +
                               " print --merge list.csv --stock continuous-3.5x15/16-3up --printer "
                               "part1.prn --start-at " +
                               next + "\n"),
            std::string::npos)
      << failed.errors;
  // Going on from there into a fresh file gives exactly the rest: the rows
  // of the whole print after the ones taken.
  std::vector<std::string> rest = args;
  // This relies on the target being the last word of `args`. A new name keeps part1.prn for the
  // comparison below.
  rest.back() = "part2.prn";
  rest.insert(rest.end(), {"--start-at", next});
  ASSERT_EQ(run(rest).status, 0);
  std::vector<std::string> whole = args;
  whole.back() = "whole.prn";
  ASSERT_EQ(run(whole).status, 0);
  const std::string all = fileBytes("whole.prn");
  // What part1.prn holds past this point belongs to a row that was not counted, so it is left out
  // of the comparison.
  const std::size_t kept = 3 + static_cast<std::size_t>(rows) * RowBytes;
  // 3000 records three across are 1000 rows.
  EXPECT_EQ(all.size(), 3 + 1000 * RowBytes);
  // Compared inside EXPECT_TRUE, so that a failure does not print both long strings.
  EXPECT_TRUE(fileBytes("part1.prn").substr(0, kept) == all.substr(0, kept));
  // The resumed print begins with its own three leading bytes, which the joined file must not have
  // a second time.
  EXPECT_TRUE(all.substr(0, kept) + fileBytes("part2.prn").substr(3) == all);
}

TEST_F(StockCommandTest, TextPastItsPlaceIsCutAndSaid) {
  // 37 characters: 36 fit the first place.
  writeBytes("long.csv", "A name of exactly thirty-eight letter,x\nShort,y\n");
  const PrintRun ran = run({"print", "--merge", "long.csv", "--stock", "continuous-3.5x15/16-2up",
                            "--printer", "out.prn"});
  // Cut text is reported but does not fail the print.
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.errors,
            "varnello print: 1 label held text past the room up to the next label's column on "
            "continuous-3.5x15/16-2up, which was cut\n");
  // After the three leading bytes come 36 characters of the first label, its final "r" cut, then
  // the 6 of "Short " from the second: 42 in all.
  EXPECT_EQ(fileBytes("out.prn").substr(3, 42), "A name of exactly thirty-eight letteShort ");
}

}  // namespace
}  // namespace varnello
