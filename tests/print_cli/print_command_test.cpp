// `varnello print` as a user runs it: the built program in a scratch
// directory, printing into a file, its standard error and exit status read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "printing/label_printer.h"
#include "printing/print_job.h"
#include "shell/program.h"
#include "storage/label_buffer.h"
#include "storage/label_file.h"
#include "storage/skip_settings_file.h"
#include "tests/devices/printer_test_support.h"
#include "tests/devices/scratch_dir.h"
#include "tests/print_cli/print_run.h"
#include "toolkit/devices/file_printer_target.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/devices/speaker.h"
#include "toolkit/testing/headless_backend.h"
#include "toolkit/testing/memory_printer_target.h"
#include "toolkit/testing/recording_speaker.h"

namespace varnello {
namespace {

namespace fs = std::filesystem;

// Runs the built program on small inputs and holds its output against two references made in this
// process: the whole screen program driven by clicks, for a label file, and the printing core fed
// record by record, for a merge. Further tests check the exit status and messages for bad data,
// missing input, printer faults and signals, the progress line on a terminal, and previews. All of
// them work through the current directory, where the label files, VRNO.INI and out.prn lie, so the
// order in which a test writes, prints and reads these files matters.
const std::string SetUpBytes(LabelPrinter::SetUpSequence);

const std::vector<std::string> Home = {
    "Ann O'Neil",    "12 Mill Lane, Flat 2", "Hove",   "East Sussex", "BN3 1AA",
    "To: Bob Jones", "3 Quay Road.",         "Whitby", "N. Yorks",    "YO21 1BX"};

void writeLabel(const std::string& name, const std::vector<std::string>& lines) {
  LabelBuffer label;
  for (std::size_t i = 0; i < lines.size(); ++i)
    storeLine(label, static_cast<int>(i) + 1, lines[i]);
  WriteLabelFile(label, name);
}

// What the screen sends when the label file is loaded and printed with these
// settings: the whole program on the headless back end, driven as a user
// drives it.
struct ScreenPrint {
  // Rows fill these by position, as in {true, false, false, 2} for two copies of a two-part label,
  // so the order of the fields is part of every such row.
  bool twoPart = false;
  bool upperCase = false;
  bool noPunctuation = false;
  int copies = 1;
};

std::string screenBytes(const std::string& labelName, const ScreenPrint& how) {
  // The screen works on the current directory: the label file has to be there already, and
  // VRNO.INI is read from it and may be written. Whatever a test wants to know of VRNO.INI it must
  // read before this call.
  HeadlessBackend backend;
  MemoryPrinterTarget target;
  PrinterStream printer(&target);
  RecordingSpeaker speaker;
  Program p(backend, printer, speaker);
  // Load, chosen after another option, arms itself and reads VRNO.INI once;
  // Ok loads the file picked in the list.
  backend.click(p.main.BtnSave);
  backend.click(p.main.BtnLoad);
  p.run();
  const std::vector<std::string>& names = p.main.File1.entries();
  // The list is clicked by position, so the name is first looked up among the entries the screen
  // shows.
  const auto it = std::find(names.begin(), names.end(), labelName);
  EXPECT_NE(it, names.end()) << labelName << " is not in the list";
  backend.clickEntry(p.main.File1, static_cast<int>(it - names.begin()));
  backend.click(p.main.CmdOk);
  // The label type is chosen before Print, the two check boxes after it, in the order a user meets
  // them.
  if (how.twoPart) backend.click(p.main.Btn2Part);
  backend.click(p.main.BtnPrint);
  if (how.upperCase) backend.click(p.main.ChkUcase);
  if (how.noPunctuation) backend.click(p.main.ChkNoPunc);
  // The clicks so far are handled before the number of copies is set; the second run() then
  // handles the Ok that prints with that number.
  p.desktop.run();
  p.main.TxtHowMany.setText(std::to_string(how.copies));
  backend.click(p.main.CmdOk);
  p.desktop.run();
  // A message box would mean that the screen complained, and its bytes would be no reference.
  // front() is reached only when the check fails, so it is not called on an empty list.
  EXPECT_TRUE(backend.boxesShown().empty()) << backend.boxesShown().front().text;
  return target.text();
}

// What the printing core sends for a merge of these labels: the set-up
// sequence, then each label as it prints alone.
std::string coreMerge(PrintJob job, int firstLine,
                      const std::vector<std::vector<std::string>>& records) {
  // The set-up sequence goes in once here and is cut from each label below, so two records of one
  // standard copy give 3 + 2 * 212 bytes and not 2 * (3 + 212).
  std::string out = SetUpBytes;
  for (const auto& record : records) {
    // Each record starts from a fresh copy of the job, so the lines of one record cannot stay on
    // the next label.
    PrintJob one = job;
    for (int n = firstLine; n < firstLine + 5; ++n) storeLine(one.label, n, "");
    for (std::size_t i = 0; i < record.size(); ++i)
      storeLine(one.label, firstLine + static_cast<int>(i), record[i]);
    // A new target and printer for each record, so that each print begins with the set-up sequence
    // the last line of the loop cuts off.
    MemoryPrinterTarget target;
    PrinterStream stream(&target);
    LabelPrinter(stream).print(one);
    out += target.text().substr(SetUpBytes.size());
  }
  return out;
}

class PrintCommandTest : public ScratchDirTest {
 protected:
  static fs::path here() { return fs::current_path(); }
  static PrintRun run(std::vector<std::string> args, const std::optional<std::string>& input = {}) {
    return runVarnello(here(), args, input);
  }
  static std::string printed(const std::string& name = "out.prn") {
    return fileBytes(here() / name);
  }
  // Tests for the file and not for its size: a print that opened the printer and then sent nothing
  // counts as having printed.
  static bool printedNothing(const std::string& name = "out.prn") {
    return !fs::exists(here() / name);
  }
};

// --- One label file, N copies: the bytes of the screen -----------------------

struct SameAsScreenCase {
  const char* name;
  std::vector<std::string> args;  // after `print HOME.LBL`
  // Says the same as `args` in the screen's terms. Nothing derives one from the other, so a change
  // to one side of a row needs the same change on the other.
  ScreenPrint screen;
  const char* settings;  // VRNO.INI, or nullptr for none
};

void PrintTo(const SameAsScreenCase& c, std::ostream* os) { *os << c.name; }

// The first line of `settings` is the skip before and the second the skip after, so " 12 \r\n 0
// \r\n" is 12 and 0. A nullptr leaves the directory without the file, and both sides fall back on
// their defaults.
const SameAsScreenCase sameAsScreenCases[] = {
    {"one standard label", {}, {}, nullptr},
    {"250 standard copies", {"--copies", "250"}, {false, false, false, 250}, nullptr},
    {"standard, both options",
     {"--copies", "3", "--upper-case", "--no-punctuation"},
     {false, true, true, 3},
     nullptr},
    {"two-part with the default skips",
     {"--two-part", "--copies", "2"},
     {true, false, false, 2},
     nullptr},
    {"two-part with the skips of VRNO.INI",
     {"--two-part", "--copies", "4", "--upper-case"},
     {true, true, false, 4},
     " 12 \r\n 0 \r\n"},
    {"two-part, a negative skip and no punctuation",
     {"--two-part", "--no-punctuation"},
     {true, false, true, 1},
     "-4 \r\n 7 \r\n"},
    {"a VRNO.INI the screen cannot read gives 3 and 3",
     {"--two-part", "--copies", "2"},
     {true, false, false, 2},
     " 99999 \r\n"},
};

class SameAsScreen : public PrintCommandTest,
                     public testing::WithParamInterface<SameAsScreenCase> {};

TEST_P(SameAsScreen, SendsTheBytesTheScreenSendsForTheLoadedLabel) {
  const SameAsScreenCase& c = GetParam();
  writeLabel("HOME.LBL", Home);
  if (c.settings != nullptr) writeBytes("VRNO.INI", c.settings);
  std::vector<std::string> args = {"print", "HOME.LBL", "--printer", "out.prn"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  // The command runs before the screen does, so it meets VRNO.INI exactly as the row wrote it, or
  // not at all.
  const PrintRun cli = run(args);
  ASSERT_EQ(cli.status, 0) << cli.errors;
  EXPECT_EQ(cli.errors, "");
  // Read between the two runs: later, a change could be the screen's and not the command's.
  const std::string settingsBefore = fileBytes("VRNO.INI");
  const std::string screen = screenBytes("HOME.LBL", c.screen);
  EXPECT_EQ(shown(printed()), shown(screen));
  // print never writes VRNO.INI (the screen wrote the defaults when it had none).
  if (c.settings != nullptr) {
    EXPECT_EQ(settingsBefore, c.settings);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SameAsScreen, testing::ValuesIn(sameAsScreenCases));

TEST_F(PrintCommandTest, SkipOptionsStandInForVrnoIni) {
  writeLabel("HOME.LBL", Home);
  ASSERT_EQ(run({"print", "HOME.LBL", "--two-part", "--skip-before", "12", "--skip-after", "0",
                 "--printer", "out.prn"})
                .status,
            0);
  // Written only after the print, so the command can have had 12 and 0 from its options alone. The
  // screen has no such options and reads them from this file.
  WriteSkipSettingsFile(12, 0);
  EXPECT_EQ(shown(printed()), shown(screenBytes("HOME.LBL", {true, false, false, 1})));
}

TEST_F(PrintCommandTest, PrintNeverWritesVrnoIni) {
  writeLabel("HOME.LBL", Home);
  ASSERT_EQ(run({"print", "HOME.LBL", "--two-part", "--printer", "out.prn"}).status, 0);
  // A two-part print without the file uses the default skips, and must not save them.
  EXPECT_FALSE(fs::exists("VRNO.INI"));
}

TEST_F(PrintCommandTest, StartAtSkipsTheFirstCopies) {
  writeLabel("HOME.LBL", Home);
  // Copies 8, 9 and 10 are left of 10, so the result equals a print of 3 copies.
  ASSERT_EQ(run({"print", "HOME.LBL", "--copies", "10", "--start-at", "8", "--printer", "out.prn"})
                .status,
            0);
  EXPECT_EQ(shown(printed()), shown(screenBytes("HOME.LBL", {false, false, false, 3})));
}

TEST_F(PrintCommandTest, ALabelFileIsFoundByItsPath) {
  fs::create_directory("labels");
  writeLabel("HOME.LBL", Home);
  // A copy and not a move: screenBytes loads HOME.LBL from the current directory afterwards.
  fs::copy_file("HOME.LBL", "labels/HOME.LBL");
  ASSERT_EQ(run({"print", "labels/HOME.LBL", "--printer", "out.prn"}).status, 0);
  EXPECT_EQ(shown(printed()), shown(screenBytes("HOME.LBL", {})));
}

// --- Standard output as the printer ---------------------------------------------

// `varnello print ... --printer -` as a shell runs it: `shell` is what follows
// the command, the program's status is the status (pipefail).
PrintRun runToStandardOutput(const std::vector<std::string>& args, const std::string& shell) {
  // With -c, bash takes the first word after the script as $0, which is the program here, and the
  // rest as "$@". Under pipefail a failure of the command behind the pipe shows in the status too,
  // so a cmp that finds a difference fails the run.
  return runVarnello(fs::current_path(), args, std::nullopt,
                     {"bash", "-o", "pipefail", "-c", "\"$0\" \"$@\" " + shell});
}

TEST_F(PrintCommandTest, PrinterDashSendsThePrinterBytesToStandardOutput) {
  writeLabel("HOME.LBL", Home);
  writeBytes("expected.prn", screenBytes("HOME.LBL", {false, false, false, 3}));
  // Content from before the print shows whether the program appends under >> or cuts the file off
  // first.
  writeBytes("kept.prn", "kept\r\n");
  const std::vector<std::string> print = {"print", "HOME.LBL", "--copies", "3", "--printer", "-"};
  struct Case {
    const char* shell;
    const char* file;    // what the shell left, or nullptr
    const char* before;  // what that file held before the print
  };
  // Standard output is a pipe, a new file and a file opened for appending in turn. For the pipe,
  // cmp does the comparing and its status is the result, so that row has no file to read.
  for (const Case& c : {Case{"| cmp - expected.prn", nullptr, ""},
                        Case{"> stdout.prn", "stdout.prn", ""},
                        Case{">> kept.prn", "kept.prn", "kept\r\n"}}) {
    const PrintRun run = runToStandardOutput(print, c.shell);
    EXPECT_EQ(run.status, 0) << c.shell << ": " << run.errors;
    EXPECT_EQ(run.errors, "") << c.shell;
    if (c.file != nullptr) {
      EXPECT_EQ(shown(printed(c.file)), shown(c.before + printed("expected.prn"))) << c.shell;
    }
  }
  // "-" must not be taken as the name of a file.
  EXPECT_FALSE(fs::exists("-"));
}

TEST_F(PrintCommandTest, AReaderOfStandardOutputThatGoesAwayIsAWriteFaultInTheSystemsWords) {
  writeLabel("HOME.LBL", Home);
  // Far more than a pipe holds, so that the program is still writing when
  // the reader has gone.
  const PrintRun run = runToStandardOutput(
      {"print", "HOME.LBL", "--copies", "9999", "--printer", "-"}, "| head -c 1 >/dev/null");
  // The status is the program's own, since head ends with 0. It has to outlive the SIGPIPE that
  // would by default kill it, or there would be neither the message nor a 74.
  EXPECT_EQ(run.status, 74) << run.errors;
  EXPECT_NE(run.errors.find("Cannot write standard output: Broken pipe"), std::string::npos)
      << run.errors;
}

TEST_F(PrintCommandTest, TheScreenRefusesStandardOutputAsItsPrinter) {
  // Without `print` the same option goes to the screen program, which ends with the status of a
  // usage error.
  const PrintRun run = runVarnello(fs::current_path(), {"--printer", "-"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("cannot print to standard output"), std::string::npos) << run.errors;
}

// --- Merges --------------------------------------------------------------------

struct MergeCase {
  const char* name;
  std::string file;  // the merge file's name
  std::string bytes;
  // The test adds --upper-case to every row, so rows leave it out here and keep the letters of
  // `labels` as they are in the file.
  std::vector<std::string> args;                 // after `print`, before --merge FILE
  std::vector<std::vector<std::string>> labels;  // the label lines of each record, as printed
  // All of standard error on a print that succeeds, so only warnings and --verbose notes belong
  // here.
  std::string errors = "";
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

// Labels are in code page 850, hence \x81 for the ü of the UTF-8 input. The UTF-16 row gives its
// length, 2 bytes of mark plus 10 characters of 2 bytes, because the string would otherwise end at
// its first zero byte; its literal is split so that the A is not read as part of \xFE. In the row
// with --fields 1,3,2 the record d,e yields d, a blank and e, and the blank closes up to d, e.
const MergeCase mergeCases[] = {
    {"one record a label, LF",
     "a.csv",
     "Ann,12 Mill Lane,Hove\nBob,Flat 4,Whitby\n",
     {},
     {{"Ann", "12 Mill Lane", "Hove"}, {"Bob", "Flat 4", "Whitby"}}},
    {"CR LF and no line end at the end",
     "a.csv",
     "Ann,Hove\r\nBob,Whitby",
     {},
     {{"Ann", "Hove"}, {"Bob", "Whitby"}}},
    {"quoted commas and quotes",
     "a.csv",
     "\"Smith, Ann\",\"12 \"\"Rose\"\" Lane\"\n",
     {},
     {{"Smith, Ann", "12 \"Rose\" Lane"}}},
    {"a byte-order mark and letters of code page 850",
     "a.csv",
     "\xEF\xBB\xBFM\xC3\xBCller,\xC3\x85rhus\n",
     {},
     {{"M\x81ller", "\x8Frhus"}}},
    {"five fields fill the label", "a.csv", "1,2,3,4,5\n", {}, {{"1", "2", "3", "4", "5"}}},
    {"TSV by its name", "a.tsv", "Smith, Ann\tHove\n", {}, {{"Smith, Ann", "Hove"}}},
    {"TSV by --tsv", "a.txt", "Smith, Ann\tHove\n", {"--tsv"}, {{"Smith, Ann", "Hove"}}},
    {"a header is no label", "a.csv", "name,city\nAnn,Hove\n", {"--header"}, {{"Ann", "Hove"}}},
    {"fields by number",
     "a.csv",
     "7,Ann,x,Hove,BN3\n",
     {"--fields", "2,4,5"},
     {{"Ann", "Hove", "BN3"}}},
    {"fields by header name, in their order",
     "a.csv",
     "id,Name,City\n7,Ann,Hove\n",
     {"--header", "--fields", "city,name"},
     {{"Hove", "Ann"}}},
    {"picked fields leave out a sixth",
     "a.csv",
     "1,2,3,4,5,6\n",
     {"--fields", "6,1"},
     {{"6", "1"}}},
    {"blank lines are no records", "a.csv", "Ann\n\nBob\n", {}, {{"Ann"}, {"Bob"}}},
    {"truncate cuts a long field with a warning",
     "a.csv",
     "Ann," + std::string(46, 's') + "\n",
     {"--truncate"},
     {{"Ann", std::string(40, 's')}},
     "a.csv:1: warning: field 2 is 46 characters, cut to 40\n"},
    {"a picked column a record lacks is a blank line and a warning",
     "a.csv",
     "a,b,c\nd,e\n",
     {"--fields", "1,3,2"},
     {{"a", "c", "b"}, {"d", "e"}},
     "a.csv:2: warning: no field 3 (the record has 2): a blank line\n"},
    {"an address block in quotes fills its lines; an empty field closes up",
     "a.csv",
     "Ann,\"Flat 4\r\nQuay Road\",,Whitby\n",
     {},
     {{"Ann", "Flat 4", "Quay Road", "Whitby"}}},
    {"semicolons are found from the records",
     "a.csv",
     "Ann;12 Mill Lane, Flat 2;Hove\nBob;3 Quay Road;Whitby\n",
     {},
     {{"Ann", "12 Mill Lane, Flat 2", "Hove"}, {"Bob", "3 Quay Road", "Whitby"}}},
    {"--verbose says the separator found",
     "a.csv",
     "Ann|Hove\nBob|Whitby\n",
     {"--verbose"},
     {{"Ann", "Hove"}, {"Bob", "Whitby"}},
     "varnello print: a.csv: fields separated by '|' (found from its first records; --delimiter "
     "sets another)\n"},
    {"a TSV of Excel's \"Unicode text\": UTF-16 with its mark",
     "a.txt",
     std::string("\xFF\xFE" "A\0n\0n\0\t\0H\0o\0v\0e\0\r\0\n\0", 22),
     {"--tsv"},
     {{"Ann", "Hove"}}},
    {"start-at skips the first records",
     "a.csv",
     "A\nB\nC\nD\n",
     {"--start-at", "3"},
     {{"C"}, {"D"}}},
};

class Merge : public PrintCommandTest, public testing::WithParamInterface<MergeCase> {};

TEST_P(Merge, IsTheSetUpSequenceThenEachRecordsLabel) {
  const MergeCase& c = GetParam();
  writeBytes(c.file, c.bytes);
  std::vector<std::string> args = {"print"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(), {"--merge", c.file, "--printer", "out.prn", "--upper-case"});
  const PrintRun cli = run(args);
  ASSERT_EQ(cli.status, 0) << cli.errors;
  EXPECT_EQ(cli.errors, c.errors);
  // The core gets the same --upper-case as the command, so the expected bytes are raised by the
  // code that prints and not spelled out in the table.
  PrintJob job;
  job.upperCase = true;
  EXPECT_EQ(shown(printed()), shown(coreMerge(job, 1, c.labels)));
}

INSTANTIATE_TEST_SUITE_P(Table, Merge, testing::ValuesIn(mergeCases));

TEST_F(PrintCommandTest, ATwoPartMergeTakesTheFromPartFromTheLabelFile) {
  writeLabel("HOME.LBL", Home);
  writeBytes("VRNO.INI", " 1 \r\n 2 \r\n");
  writeBytes("to.csv", "Bob Jones,3 Quay Road\nCara Diaz,\"Flat 1, The Mews\",York,,YO1\n");
  const PrintRun cli = run({"print", "--two-part", "HOME.LBL", "--merge", "to.csv", "--copies", "2",
                            "--no-punctuation", "--printer", "out.prn"});
  ASSERT_EQ(cli.status, 0) << cli.errors;
  PrintJob job;
  job.type = LabelType::TwoPart;
  job.noPunctuation = true;
  job.SkipBefore = 1;
  job.SkipAfter = 2;
  job.copies = 2;
  // Only the sender is stored. Home also has a To part, and if any of it came through from
  // HOME.LBL the bytes would differ.
  for (int n = 1; n <= 5; ++n) storeLine(job.label, n, Home[static_cast<std::size_t>(n - 1)]);
  EXPECT_EQ(shown(printed()),
            shown(coreMerge(job, 6,
                            {{"Bob Jones", "3 Quay Road"},
                             {"Cara Diaz", "Flat 1, The Mews", "York", "YO1"}})));
}

TEST_F(PrintCommandTest, StandardInputPrintsAsTheFileDoes) {
  std::string csv;
  // The comma inside the quotes must not split the street, or the record would have four fields.
  for (int i = 1; i <= 3000; ++i)
    csv += std::string("\"Name ") + std::to_string(i) + "\",\"Street, " + std::to_string(i) +
           "\",Town\n";
  writeBytes("list.csv", csv);
  ASSERT_EQ(run({"print", "--merge", "list.csv", "--printer", "file.prn"}).status, 0);
  const PrintRun piped = run({"print", "--merge", "-", "--printer", "stdin.prn"}, csv);
  ASSERT_EQ(piped.status, 0) << piped.errors;
  EXPECT_EQ(printed("stdin.prn"), printed("file.prn"));
  // 3 set-up bytes and 3000 labels of 5 * (40 + 2) + 2 = 212 bytes make 636003. The comparison
  // above would also hold for two equally short files; this one would not.
  EXPECT_EQ(printed("file.prn").size(), 3 + 3000 * 212u);
}

// --- Nothing is printed from bad data ----------------------------------------------

struct BadDataCase {
  const char* name;
  std::string bytes;              // of a.csv
  std::vector<std::string> args;  // after `print --merge a.csv`
  std::string errors;
  // 65 stands for bad data. The row with --start-at past the end has 2 instead, as there the
  // command line is wrong and not the file.
  int status = 65;
};

void PrintTo(const BadDataCase& c, std::ostream* os) { *os << c.name; }

const BadDataCase badDataCases[] = {
    {"a 41-character field",
     "ok\nAnn," + std::string(41, 'x') + "\n",
     {},
     "a.csv:2: field 2 is 41 characters (at most 40)\n"
     "varnello print: 1 problem in a.csv; nothing was printed\n"},
    {"a sixth field",
     "1,2,3,4,5,6\n",
     {},
     "a.csv:1: needs 6 lines (at most 5; --fields picks the ones to print)\n"
     "varnello print: 1 problem in a.csv; nothing was printed\n"},
    {"a euro sign",
     "Price,5 \xE2\x82\xAC\n",
     {},
     "a.csv:1: field 2 holds '\xE2\x82\xAC' (U+20AC), which code page 850 does not have\n"
     "varnello print: 1 problem in a.csv; nothing was printed\n"},
    {"lines in quotes that make more than five lines",
     "\"Flat 4\nQuay Road\nWhitby\nYO21\",x,y\nlast,\"a\r\nb\r\nc\r\nd\r\ne\r\nf\"",
     {},
     "a.csv:1: needs 6 lines (at most 5)\n"
     "a.csv:5: needs 7 lines (at most 5)\n"
     "varnello print: 2 problems in a.csv; nothing was printed\n"},
    {"every problem is listed, with the header's names",
     "name,city\nAnn,Hove\n" + std::string(46, 'n') + ",\xE2\x82\xAC\n",
     {"--header"},
     "a.csv:3: field 1 (name) is 46 characters (at most 40)\n"
     "a.csv:3: field 2 (city) holds '\xE2\x82\xAC' (U+20AC), which code page 850 does not have\n"
     "varnello print: 2 problems in a.csv; nothing was printed\n"},
    {"a quote out of place",
     "Ann\nBob \"the\" Builder\n",
     {},
     "a.csv:2: a quote out of place (a field that holds a quote must be enclosed in quotes, and "
     "each quote in it doubled)\n"
     "varnello print: 1 problem in a.csv; nothing was printed\n"},
    {"an empty file",
     "",
     {},
     "varnello print: a.csv holds no record to print; nothing was printed\n"},
    {"a header alone",
     "name,city\n",
     {"--header"},
     "varnello print: a.csv holds no record to print; nothing was printed\n"},
    {"a name the header lacks",
     "name,city\nAnn,Hove\n",
     {"--header", "--fields", "name,zip"},
     "a.csv:1: no column is named 'zip'\n"
     "varnello print: 1 problem in a.csv; nothing was printed\n"},
    {"start-at past the last record",
     "a\nb\n",
     {"--start-at", "3"},
     "varnello print: --start-at 3 is past the last of 2 records in a.csv\n",
     2},
};

class BadData : public PrintCommandTest, public testing::WithParamInterface<BadDataCase> {};

TEST_P(BadData, IsListedAndNothingIsPrinted) {
  const BadDataCase& c = GetParam();
  writeBytes("a.csv", c.bytes);
  std::vector<std::string> args = {"print", "--merge", "a.csv", "--printer", "out.prn"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const PrintRun cli = run(args);
  EXPECT_EQ(cli.status, c.status);
  EXPECT_EQ(cli.errors, c.errors);
  // Holds also for rows whose first record is good, such as "ok" before the 41 characters: the
  // whole file is checked before any label goes out.
  EXPECT_TRUE(printedNothing());
}

INSTANTIATE_TEST_SUITE_P(Table, BadData, testing::ValuesIn(badDataCases));

TEST_F(PrintCommandTest, BadDataOnStandardInputIsListedByItsName) {
  // The input has no file name, so both the list and the summary must call it "standard input".
  // The good first line shows that lines are counted as in a file.
  const PrintRun cli =
      run({"print", "--merge", "-", "--printer", "out.prn"}, "ok\n" + std::string(45, 'x') + "\n");
  EXPECT_EQ(cli.status, 65);
  EXPECT_EQ(cli.errors,
            "standard input:2: field 1 is 45 characters (at most 40)\n"
            "varnello print: 1 problem in standard input; nothing was printed\n");
  EXPECT_TRUE(printedNothing());
}

struct NoInputCase {
  const char* name;
  std::vector<std::string> args;  // after `print`
  const char* errors;
};

void PrintTo(const NoInputCase& c, std::ostream* os) { *os << c.name; }

// The last row has two faults, a missing label file and a directory as merge file. Only the first
// is expected, which fixes the order: the sender is opened before the merge.
const NoInputCase noInputCases[] = {
    {"a missing merge file",
     {"--merge", "missing.csv"},
     "varnello print: cannot open missing.csv: No such file or directory\n"},
    {"a directory as merge file",
     {"--merge", "dir"},
     "varnello print: cannot read dir: it is a directory\n"},
    {"a missing label file",
     {"MISSING.LBL"},
     "varnello print: cannot open MISSING.LBL: No such file or directory\n"},
    {"a missing sender of a two-part merge",
     {"--two-part", "MISSING.LBL", "--merge", "dir"},
     "varnello print: cannot open MISSING.LBL: No such file or directory\n"},
};

class NoInput : public PrintCommandTest, public testing::WithParamInterface<NoInputCase> {};

TEST_P(NoInput, EndsWith66AndPrintsNothing) {
  // Made for every row, though only those with `--merge dir` use it.
  fs::create_directory("dir");
  std::vector<std::string> args = {"print", "--printer", "out.prn"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const PrintRun cli = run(args);
  EXPECT_EQ(cli.status, 66);
  EXPECT_EQ(cli.errors, GetParam().errors);
  EXPECT_TRUE(printedNothing());
}

INSTANTIATE_TEST_SUITE_P(Table, NoInput, testing::ValuesIn(noInputCases));

TEST_F(PrintCommandTest, AWrongCommandLineIsAUsageErrorWithAHint) {
  // Zero copies are refused on the command line itself, so HOME.LBL need not exist and the status
  // is 2 and not 66.
  const PrintRun cli = run({"print", "--copies", "0", "HOME.LBL"});
  EXPECT_EQ(cli.status, 2);
  EXPECT_NE(cli.errors.find("varnello print: --copies"), std::string::npos) << cli.errors;
  EXPECT_NE(cli.errors.find("Try 'varnello print --help'."), std::string::npos) << cli.errors;
}

// --- A print that stops can be resumed ----------------------------------------------

// The printer is a file that may grow to `limit` bytes: the write that passes it
// fails, as a full disk or a printer that gives up would.
PrintRun runWithFileLimit(const std::vector<std::string>& args, std::size_t limit) {
  // Passing the limit raises SIGXFSZ, which would kill the program. The shell ignores it, and an
  // ignored signal stays ignored across exec, so the write fails with "File too large" instead.
  // The last "sh" fills $0, which leaves the program and its arguments in "$@".
  return runVarnello(
      fs::current_path(), args, std::nullopt,
      {"sh", "-c", "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(limit) + " \"$@\"",
       "sh"});
}

TEST_F(PrintCommandTest, APrinterFaultMidMergeSaysHowFarItGotAndTheCommandThatGoesOn) {
  std::string csv;
  for (int i = 1; i <= 2000; ++i)
    csv.append("Name ")
        .append(std::to_string(i))
        .append(",Street ")
        .append(std::to_string(i))
        .append("\n");
  writeBytes("list.csv", csv);
  const std::vector<std::string> args = {"print", "--merge",   "list.csv", "--copies",
                                         "2",     "--printer", "part1.prn"};
  // The file takes bytes up to the limit: every label whose last byte went
  // in counts, the one cut short does not.
  const std::uint64_t taken = 2 * FilePrinterTarget::RegularFileBlockSize + 1000;
  const PrintRun failed = runWithFileLimit(args, taken);
  ASSERT_EQ(failed.status, 74) << failed.errors;
  // The 3 set-up bytes are no label, and the division drops the label that was cut short.
  const long labels = static_cast<long>((taken - 3) / 212);  // 2477
  // Two labels belong to each record: 2477 / 2 = 1238 records are complete, and the odd label is
  // copy 1 of record 1239. The "copy 2" in the texts below is fixed and holds only while `labels`
  // is odd, so a new block size or limit may call for other texts.
  const long record = 1 + labels / 2;                        // 1239, whose copies were under way
  // The resume command is the original one with the start added at its end, and names the program
  // by the path it was run with.
  const std::string resume = std::string(VARNELLO_BINARY) +
                             " print --merge list.csv --copies 2 --printer part1.prn --start-at " +
                             std::to_string(record) + " --start-copy 2";
  EXPECT_EQ(failed.errors,
            "varnello print: Cannot write part1.prn: File too large\n"
            "varnello print: " +
                std::to_string(labels) +
                " of 4000 labels went to the printer (the next may be partly printed)\n"
                "varnello print: to go on with record " +
                std::to_string(record) + ", its copy 2:\n  " + resume + "\n");
  // Going on with that command, into a fresh file, gives the rest of the print.
  const PrintRun rest = run({"print", "--merge", "list.csv", "--copies", "2", "--printer",
                             "part2.prn", "--start-at", std::to_string(record), "--start-copy",
                             "2"});
  ASSERT_EQ(rest.status, 0) << rest.errors;
  ASSERT_EQ(run({"print", "--merge", "list.csv", "--copies", "2", "--printer", "whole.prn"}).status,
            0);
  const std::string whole = printed("whole.prn");
  // The end of the last complete label, 3 + 2477 * 212 = 525127 bytes. The rest of part1.prn up to
  // `taken` is the label that was cut short, and the resumed print sends that one again in full.
  const std::size_t keptBytes = 3 + static_cast<std::size_t>(labels) * 212;
  EXPECT_TRUE(printed("part1.prn") == whole.substr(0, taken));
  // The resumed print starts with a set-up sequence of its own; without those 3 bytes it must join
  // the kept labels with none missing and none doubled.
  EXPECT_TRUE(whole.substr(0, keptBytes) + printed("part2.prn").substr(3) == whole);
}

TEST_F(PrintCommandTest, APrinterFaultOfASingleLabelResumesByCopy) {
  writeLabel("HOME.LBL", Home);
  const std::size_t limit = FilePrinterTarget::RegularFileBlockSize + 1000;
  const PrintRun failed = runWithFileLimit(
      {"print", "HOME.LBL", "--copies", "5000", "--printer", "out.prn"}, limit);
  ASSERT_EQ(failed.status, 74);
  const std::string copies = std::to_string((limit - 3) / 212);  // 1241
  // For a single label file --start-at counts copies, so the command needs no --start-copy: after
  // 1241 whole labels it goes on with copy 1242.
  const std::string next = std::to_string((limit - 3) / 212 + 1);
  EXPECT_NE(failed.errors.find(copies + " of 5000 labels went to the printer"), std::string::npos)
      << failed.errors;
  EXPECT_NE(failed.errors.find("to go on with copy " + next + ":\n  " +
                               std::string(VARNELLO_BINARY) +
                               " print HOME.LBL --copies 5000 --printer out.prn --start-at " +
                               next + "\n"),
            std::string::npos)
      << failed.errors;
}

TEST_F(PrintCommandTest, NoPrinterIsAPrinterFaultBeforeAnythingGoesOut) {
  writeLabel("HOME.LBL", Home);
  // Expects the connection to port 1 of this machine to fail, so the fault comes before the first
  // byte and the count is 0.
  const PrintRun cli = run({"print", "HOME.LBL", "--printer", "socket://127.0.0.1:1"});
  EXPECT_EQ(cli.status, 74);
  EXPECT_NE(cli.errors.find("printer error 68"), std::string::npos) << cli.errors;
  EXPECT_NE(cli.errors.find("0 of 1 label went to the printer"), std::string::npos) << cli.errors;
}

// Whether the process has ended (a zombie waiting to be reaped counts).
bool hasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may itself hold a ')', so the last one is taken; the state letter
  // follows it, as in "(varnello) Z". Without a stat file the text is empty, nothing is found and
  // the process counts as ended.
  const std::size_t paren = text.rfind(')');
  return paren == std::string::npos || text.compare(paren, 3, ") Z") == 0;
}

TEST_F(PrintCommandTest, ThePrinterTimeoutSettingCountsForPrintToo) {
  writeLabel("HOME.LBL", Home);
  // A printer that takes nothing, and a setting far below the 30 s default:
  // the print must fail long before the default would end it.
  const PrintRun cli = runVarnello(
      here(), {"print", "HOME.LBL", "--copies", "9999", "--printer", "|exec sleep 120"},
      std::nullopt, {"env", "VARNELLO_PRINTER_TIMEOUT=0.5"}, [](pid_t pid) {
        // 15 s lies well between the 0.5 s set and the default, so a slow machine passes while an
        // ignored setting does not.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!hasEnded(pid) && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Asked again because the loop also ends at the deadline. The kill is needed there so that
        // the test need not wait for the default timeout.
        if (!hasEnded(pid)) {
          ADD_FAILURE() << "the print did not fail within 15 s of a 0.5 s printer timeout";
          ::kill(pid, SIGKILL);
        }
      });
  EXPECT_EQ(cli.status, 74) << cli.errors;
  EXPECT_NE(cli.errors.find("printer error 24"), std::string::npos) << cli.errors;
}

TEST_F(PrintCommandTest, ASignalDropsTheJobAndEndsWith128PlusItsNumber) {
  std::string csv;
  for (int i = 1; i <= 3000; ++i) csv.append("Name ").append(std::to_string(i)).append("\n");
  writeBytes("list.csv", csv);
  // A printer that takes nothing: the print waits on it until the signal.
  const PrintRun cli = runVarnello(
      here(), {"print", "--merge", "list.csv", "--printer", "|touch started; exec sleep 60"},
      std::nullopt, {}, [](pid_t pid) {
        // The signal waits for the printer command to have started, or it could arrive before the
        // print has a job to drop. The 3000 labels are more than a pipe holds by default, so the
        // print cannot be over by then.
        EXPECT_TRUE(eventually([] { return fs::exists("started"); }));
        ::kill(pid, SIGTERM);
      });
  EXPECT_EQ(cli.status, 128 + SIGTERM);
  EXPECT_NE(cli.errors.find("varnello print: stopped by SIGTERM\n"), std::string::npos)
      << cli.errors;
  // The record's number is left open, as it depends on how much the pipe took before the signal.
  EXPECT_NE(cli.errors.find("to go on with record "), std::string::npos) << cli.errors;
}

// --- Progress ------------------------------------------------------------------

// What the program writes on standard error when that is a terminal: a
// pseudo-terminal whose other side the test reads until the program ends.
std::string terminalErrors(const fs::path& dir, const std::vector<std::string>& args) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  // The other side can be opened only after grantpt and unlockpt. If any step fails, the text
  // returned fails the caller's checks.
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "no pty";
  // Copied into a string before the fork, since ptsname returns a buffer that a later call may
  // overwrite.
  const std::string slave = ::ptsname(master);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    // The child opens this side itself and the parent never does. If the parent held it too, the
    // read loop below would not see the end when the program exits.
    const int err = ::open(slave.c_str(), O_RDWR);
    // Only standard error is to be the terminal, so input and output go to /dev/null.
    const int null = ::open("/dev/null", O_RDWR);
    if (err < 0 || null < 0) ::_exit(121);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    std::vector<std::string> words = {VARNELLO_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into `words`, which must therefore not change any more before execv.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(122);
  }
  std::string out;
  char buffer[4096];
  // Reads while the program runs and not after it: a terminal buffers little, and a program
  // blocked on a full one would never end.
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the program has ended and closed its side
    out.append(buffer, static_cast<std::size_t>(n));
  }
  // Reaps the child, so that no zombie stays behind in the test process.
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return out;
}

TEST_F(PrintCommandTest, ATerminalSeesLabelsDoneRateAndTimeLeftUnlessQuiet) {
  std::string csv;
  for (int i = 1; i <= 3000; ++i) csv.append("Name ").append(std::to_string(i)).append("\n");
  writeBytes("list.csv", csv);
  // A printer that takes its time: a block of 64 KiB every fifth of a second.
  const std::vector<std::string> args = {
      "print", "--merge", "list.csv", "--printer",
      "|for i in 1 2 3 4 5 6 7 8; do dd bs=65536 count=1 iflag=fullblock status=none; sleep 0.2; "
      "done > slow.prn; cat >> slow.prn"};
  // Eight pauses of 0.2 s stretch the print to at least 1.6 s, long enough for a progress line.
  // The blocks take 8 * 65536 = 524288 of the 636003 bytes, and the final cat takes the rest.
  const std::string shownOnTerminal = terminalErrors(here(), args);
  // Only the fixed parts of the line are looked for, because counts, rate and time differ from run
  // to run.
  EXPECT_NE(shownOnTerminal.find(" of 3000 labels"), std::string::npos) << shownOnTerminal;
  EXPECT_NE(shownOnTerminal.find(" a second, "), std::string::npos) << shownOnTerminal;
  EXPECT_NE(shownOnTerminal.find(" left\x1b[K"), std::string::npos) << shownOnTerminal;
  // The line is gone at the end.
  EXPECT_EQ(shownOnTerminal.substr(shownOnTerminal.size() - 4), "\r\x1b[K");
  // Showing progress must cost no label: the slow printer still gets all 636003 bytes.
  EXPECT_EQ(printed("slow.prn").size(), 3 + 3000 * 212u);

  std::vector<std::string> quiet = args;
  quiet.push_back("--quiet");
  // Empty, not merely without the counts: --quiet may not even send the sequence that clears the
  // line.
  EXPECT_EQ(terminalErrors(here(), quiet), "");
}

// --- Preview instead of printing -------------------------------------------------

TEST_F(PrintCommandTest, PreviewDrawsTheLabelsAndPrintsNothing) {
  writeBytes("a.csv", "Ann Smith,12 Mill Lane,Hove\nBob Jones,3 Quay Road,Whitby\n");
  const PrintRun cli = run({"print", "--merge", "a.csv", "--preview", "labels.txt"});
  ASSERT_EQ(cli.status, 0) << cli.errors;
  EXPECT_EQ(cli.errors, "");
  const std::string picture = printed("labels.txt");
  for (const char* text : {"Ann Smith", "12 Mill Lane", "Hove", "Bob Jones", "Whitby"})
    EXPECT_NE(picture.find(text), std::string::npos) << text << " in\n" << picture;
  // The picture keeps the order of the records.
  EXPECT_LT(picture.find("Ann Smith"), picture.find("Bob Jones"));
}

TEST_F(PrintCommandTest, PreviewOfTwoPartLabelsFitsTheirStock) {
  writeLabel("HOME.LBL", Home);
  const PrintRun cli =
      run({"print", "HOME.LBL", "--two-part", "--copies", "2", "--preview", "labels.pdf"});
  ASSERT_EQ(cli.status, 0) << cli.errors;
  // With the default skips each part fits a label of 1.5 in pitch: no trouble.
  EXPECT_EQ(cli.errors, "");
  // The .pdf ending alone chooses the format; the same option drew text into labels.txt above.
  EXPECT_EQ(printed("labels.pdf").substr(0, 5), "%PDF-");
}

TEST_F(PrintCommandTest, PreviewListsTheLabelsTextRunsOff) {
  writeLabel("HOME.LBL", Home);
  // Skips of 20 push the To part of each label onto the next one.
  const PrintRun cli =
      run({"print", "HOME.LBL", "--two-part", "--skip-before", "20", "--preview", "labels.txt"});
  // Text that runs off a label is reported but is no failure: the picture is drawn and the status
  // stays 0.
  ASSERT_EQ(cli.status, 0) << cli.errors;
  EXPECT_NE(cli.errors.find("crosses into the next label\n"), std::string::npos) << cli.errors;
}

TEST_F(PrintCommandTest, PreviewIsNoPrinterTargetAndNeedsAPictureName) {
  writeLabel("HOME.LBL", Home);
  // Three usage errors: an ending that names no picture format, a preview together with a printer,
  // and a preview given as the printer. The last must point the user to --preview.
  EXPECT_EQ(run({"print", "HOME.LBL", "--preview", "labels.ps"}).status, 2);
  EXPECT_EQ(run({"print", "HOME.LBL", "--preview", "a.pdf", "--printer", "out.prn"}).status, 2);
  const PrintRun target = run({"print", "HOME.LBL", "--printer", "preview:a.pdf"});
  EXPECT_EQ(target.status, 2);
  EXPECT_NE(target.errors.find("--preview OUT"), std::string::npos) << target.errors;
}

TEST_F(PrintCommandTest, APictureThatCannotBeWrittenEndsWith73) {
  writeLabel("HOME.LBL", Home);
  // The directory is missing and is not created. The status is 73, apart from the 74 of a printer
  // fault, so a script can tell the two.
  const PrintRun cli = run({"print", "HOME.LBL", "--preview", "missing/labels.pdf"});
  EXPECT_EQ(cli.status, 73);
  EXPECT_NE(cli.errors.find("varnello print: "), std::string::npos) << cli.errors;
}

}  // namespace
}  // namespace varnello
