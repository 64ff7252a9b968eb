/*
 * Checks the command line parser, the printer target parser and the reader of printer timeouts,
 * mostly by running tables of inputs against expected results. The command line and address tables
 * feed parameterised tests, so a failing row shows up as a test of its own, while the timeout
 * table is looped over inside one test. Target faults are covered through the command line table,
 * which looks for a piece of the message, and the address table holds only targets that must
 * parse. Help texts are checked for certain phrases and for their width.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "toolkit/devices/printer_address.h"

namespace varnello {
namespace {

// One command line and what must come of it. The printer and both flags must match exactly, while
// the error needs only to contain the given text, so wording around that text can change without
// touching the row.
struct LineCase {
  // Holds the words after the program name. They are string literals, so the stored pointers stay
  // valid for the whole run.
  std::vector<const char*> args;
  // Is nullopt when no target was given and also when the one given is refused: "--printer="
  // expects nullopt together with an error about "empty".
  std::optional<std::string> printer;
  bool help;
  bool version;
  const char* error;  // a part of the message; "" for none
};

// Puts each argument in brackets, so that an empty one or one with spaces can be seen in a
// failure: {"--printer", ""} becomes "[--printer] [] ".
std::string joined(const std::vector<const char*>& args) {
  std::string out;
  for (const char* a : args) out += std::string("[") + a + "] ";
  return out;
}

// A repeated --printer is no error and the last one wins: a.prn and then b.prn gives b.prn. An
// error does not always clear the printer either: "--printer x.prn -d q" expects cups:q along with
// a message holding "excludes". Ports are tried just outside their range, at 0 and 65536, and with
// a letter inside the number, 91x0.
const LineCase lineCases[] = {
    {{}, std::nullopt, false, false, ""},
    {{"--printer", "labels.prn"}, "labels.prn", false, false, ""},
    {{"--printer=labels.prn"}, "labels.prn", false, false, ""},
    {{"--printer", "/dev/usb/lp0"}, "/dev/usb/lp0", false, false, ""},
    {{"--printer", "socket://printer.local"}, "socket://printer.local", false, false, ""},
    {{"--printer=|lp -d dotmatrix -o raw"}, "|lp -d dotmatrix -o raw", false, false, ""},
    {{"--printer", "a.prn", "--printer", "b.prn"}, "b.prn", false, false, ""},
    {{"--help"}, std::nullopt, true, false, ""},
    {{"--version"}, std::nullopt, false, true, ""},
    {{"print", "--version"}, std::nullopt, false, true, ""},
    {{"print", "HOME.LBL", "--copies", "3", "--version"}, std::nullopt, false, true, ""},
    // Before the check that --output is given.
    {{"preview", "--version"}, std::nullopt, false, true, ""},
    {{"preview", "job.prn", "--version"}, std::nullopt, false, true, ""},
    {{"--printer", "cups:labels"}, "cups:labels", false, false, ""},
    {{"--printer", "x.prn", "--help"}, "x.prn", true, false, ""},
    {{"--printer"}, std::nullopt, false, false, "needs a TARGET"},
    {{"preview", "-o"}, std::nullopt, false, false, "option '--output' needs an OUT"},
    {{"--printer="}, std::nullopt, false, false, "empty"},
    {{"--printer", ""}, std::nullopt, false, false, "empty"},
    {{"--printer", "socket://"}, std::nullopt, false, false, "no host"},
    {{"--printer", "socket://host:"}, std::nullopt, false, false, "port"},
    {{"--printer", "socket://host:0"}, std::nullopt, false, false, "port"},
    {{"--printer", "socket://host:65536"}, std::nullopt, false, false, "port"},
    {{"--printer", "socket://host:91x0"}, std::nullopt, false, false, "port"},
    {{"--printer", "socket://:9100"}, std::nullopt, false, false, "no host"},
    {{"--printer", "socket://host/queue"}, std::nullopt, false, false, "socket://HOST[:PORT]"},
    {{"--printer", "socket://::1"}, std::nullopt, false, false, "brackets"},
    {{"--printer", "socket://[::1"}, std::nullopt, false, false, "']'"},
    {{"--printer", "preview:out.pdf"}, "preview:out.pdf", false, false, ""},
    {{"--printer", "preview:out.png"}, "preview:out.png", false, false, ""},
    {{"--printer", "preview:"}, std::nullopt, false, false, "no picture"},
    {{"--printer", "preview:out.ps"}, std::nullopt, false, false, "must end in .pdf"},
    {{"--printer", "preview:-"}, std::nullopt, false, false, "must end in .pdf"},
    {{"--printer", "|"}, std::nullopt, false, false, "no command"},
    {{"--printer", "|   "}, std::nullopt, false, false, "no command"},
    {{"--printer", "cups:"}, std::nullopt, false, false, "no queue"},
    {{"--printer", "cups:my queue"}, std::nullopt, false, false, "no spaces"},
    {{"--printer", "cups:a/b"}, std::nullopt, false, false, "no spaces"},
    {{"--printer", "ipp://"}, std::nullopt, false, false, "no host"},
    {{"--printer", "ipp:///printers/q"}, std::nullopt, false, false, "no host"},
    {{"--printer", "ipp://host"}, std::nullopt, false, false, "no printer"},
    {{"--printer", "ipp://host/"}, std::nullopt, false, false, "no printer"},
    {{"--printer", "ipps://host:99999/printers/q"}, std::nullopt, false, false, "port"},
    {{"--printer", "ipp://user@host/printers/q"}, std::nullopt, false, false, "expected"},
    {{"--printr", "x"}, std::nullopt, false, false,
     "unknown option '--printr' (did you mean '--printer'?)"},
    {{"-p", "x"}, std::nullopt, false, false, "unknown option '-p'"},
    // A slip of the keyboard is named with the option meant; a word far from
    // every option is not.
    {{"print", "HOME.LBL", "--coppies", "3"}, std::nullopt, false, false,
     "unknown option '--coppies' (did you mean '--copies'?)"},
    {{"print", "HOME.LBL", "--start-a=3"}, std::nullopt, false, false,
     "unknown option '--start-a=3' (did you mean '--start-at'?)"},
    {{"print", "HOME.LBL", "--uppercase"}, std::nullopt, false, false,
     "unknown option '--uppercase' (did you mean '--upper-case'?)"},
    {{"preview", "job.prn", "-o", "x.pdf", "--lables", "2"}, std::nullopt, false, false,
     "unknown option '--lables' (did you mean '--labels'?)"},
    {{"print", "HOME.LBL", "--colour"}, std::nullopt, false, false, "unknown option '--colour'"},
    // A count from 1 says so, whatever was typed instead.
    {{"print", "HOME.LBL", "--start-at", "0"}, std::nullopt, false, false,
     "--start-at takes a whole number from 1, not '0'"},
    {{"print", "HOME.LBL", "--start-at", "-2"}, std::nullopt, false, false,
     "--start-at takes a whole number from 1, not '-2'"},
    {{"print", "HOME.LBL", "--start-at", "abc"}, std::nullopt, false, false,
     "--start-at takes a whole number from 1, not 'abc'"},
    {{"print", "HOME.LBL", "--start-at", "1.5"}, std::nullopt, false, false,
     "--start-at takes a whole number from 1, not '1.5'"},
    {{"print", "HOME.LBL", "--start-at", "99999999999999999999"}, std::nullopt, false, false,
     "--start-at takes a whole number from 1"},
    {{"print", "--merge", "a.csv", "--start-copy", "0"}, std::nullopt, false, false,
     "--start-copy takes a whole number from 1, not '0'"},
    {{"print", "--merge", "a.csv", "--copies", "3", "--start-copy", "4"}, std::nullopt, false,
     false, "--start-copy 4 is past the last of 3 copies"},
    {{"print", "HOME.LBL", "--start-copy", "2"}, std::nullopt, false, false, "--merge"},
    {{"print", "HOME.LBL", "--copies"}, std::nullopt, false, false,
     "option '--copies' needs a number"},
    {{"labels.prn"}, std::nullopt, false, false, "unexpected argument 'labels.prn'"},
    // As lp and lpr name a queue, and -h for --help, on every command.
    {{"-d", "dotmatrix"}, "cups:dotmatrix", false, false, ""},
    {{"-P", "dotmatrix"}, "cups:dotmatrix", false, false, ""},
    {{"-Pdotmatrix"}, "cups:dotmatrix", false, false, ""},
    {{"-d", "my queue"}, std::nullopt, false, false, "no spaces"},
    {{"-d"}, std::nullopt, false, false, "needs a QUEUE"},
    {{"--printer", "x.prn", "-d", "q"}, "cups:q", false, false, "excludes"},
    {{"-h"}, std::nullopt, true, false, ""},
    {{"print", "-h"}, std::nullopt, true, false, ""},
    {{"preview", "-h"}, std::nullopt, true, false, ""},
};

// Adds nothing to the gtest base but the parameter type. Its name ties the TEST_P body to the
// table given in INSTANTIATE_TEST_SUITE_P, so the two must change together.
class CommandLineCases : public testing::TestWithParam<LineCase> {};

// Runs once for each row. The checks are EXPECT and not ASSERT, so one run reports every field
// that differs, each with the arguments that led to it.
TEST_P(CommandLineCases, ParseAsExpected) {
  const LineCase& c = GetParam();
  // The span only views the row's vector, and for the first row, which has no arguments, it is
  // empty. No program name stands in front here; the overload with a count and argv has its own
  // test below.
  const CommandLine line = parseCommandLine(std::span<const char* const>(c.args));
  EXPECT_EQ(line.printer, c.printer) << joined(c.args);
  EXPECT_EQ(line.help, c.help) << joined(c.args);
  EXPECT_EQ(line.version, c.version) << joined(c.args);
  // An empty text needs this branch of its own, because find("") succeeds at position 0 in any
  // string and would let an unexpected error pass.
  if (*c.error == '\0') {
    EXPECT_EQ(line.error, "") << joined(c.args);
  } else {
    // Prints the message that did come, as a failed search alone would only show npos.
    EXPECT_NE(line.error.find(c.error), std::string::npos)
        << joined(c.args) << " gave: " << line.error;
  }
}

// Takes the whole array, so a new row runs without any change here. Without this line the TEST_P
// body would not run for any row.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineCases, testing::ValuesIn(lineCases));

// The overload with a count and argv must start at the second word and must trust the count, not
// the length of the array.
TEST(CommandLine, SkipsTheProgramName) {
  const char* argv[] = {"varnello", "--printer", "out.prn"};
  EXPECT_EQ(parseCommandLine(3, argv).printer, "out.prn");
  // With a count of 1 only the program name is in range, so the --printer that still stands behind
  // it in the array must not be read.
  EXPECT_EQ(parseCommandLine(1, argv).printer, std::nullopt);
}

// The version text is compared whole, with its newline, so raising the version number means
// changing it here too. The usage text is only searched for phrases.
TEST(CommandLine, VersionAndUsage) {
  EXPECT_EQ(versionText(), "varnello 1.0.0\n");
  EXPECT_NE(usageText().find("--printer TARGET"), std::string::npos);
  EXPECT_NE(usageText().find("socket://HOST[:PORT]"), std::string::npos);
  // Both subcommands are listed.
  EXPECT_NE(usageText().find("\n  print "), std::string::npos) << usageText();
  // The newline and two spaces in front tie the word to the start of an indented row, so a mention
  // of the command inside a sentence does not count.
  EXPECT_NE(usageText().find("\n  preview "), std::string::npos) << usageText();
}

// Each command's help fits a terminal of 80 columns: a long description goes
// on over indented lines.
TEST(CommandLine, EveryHelpLineFitsIn80Columns) {
  // The outer vector is a temporary that the range-based loop keeps alive until it ends, so args
  // stays valid in the body.
  for (const std::vector<const char*>& args : std::vector<std::vector<const char*>>{
           {"--help"}, {"print", "--help"}, {"preview", "--help"}}) {
    const CommandLine line = parseCommandLine(std::span<const char* const>(args));
    ASSERT_TRUE(line.help) << joined(args);
    std::istringstream text(line.helpText);
    int lines = 0;
    // Counts the rows in the loop's step while checking them. A row of 80 passes and one of 81
    // fails; getline drops the newline, and size() counts bytes, so a character outside ASCII
    // would count more than once.
    for (std::string row; std::getline(text, row); ++lines)
      EXPECT_LE(row.size(), 80u) << joined(args) << "\n" << row;
    // Guards the loop above, which would pass without checking anything if the help text were
    // empty.
    EXPECT_GT(lines, 20) << joined(args);
  }
  // Pins one wrapped entry exactly. Its first line is 76 characters long and " state," would make
  // it 83, so the break falls before that word, and the rest is indented to the column where the
  // description began.
  EXPECT_NE(
      usageText().find("  --list-printers       list the printer devices and CUPS queues, with "
                       "their\n                        state, and exit\n"),
      std::string::npos)
      << usageText();
}

// A target that must parse, with the complete address it must give.
struct AddressCase {
  const char* text;
  PrinterAddress address;
};

// This helper and those below fill PrinterAddress by position: kind, path, host, port, command,
// queue, URI. If a field is added or moved in that type, each of them has to follow.
PrinterAddress path(std::string p) {
  return {PrinterAddress::Kind::Path, std::move(p), {}, 0, {}, {}, {}};
}
PrinterAddress socket(std::string h, std::uint16_t port) {
  return {PrinterAddress::Kind::Socket, {}, std::move(h), port, {}, {}, {}};
}
PrinterAddress command(std::string c) {
  return {PrinterAddress::Kind::Command, {}, {}, 0, std::move(c), {}, {}};
}
PrinterAddress cupsQueue(std::string q) {
  return {PrinterAddress::Kind::Cups, {}, {}, 0, {}, std::move(q), {}};
}
// Has the same kind as cupsQueue and differs only in the field it fills, so a mix-up of queue and
// URI shows in the comparison.
PrinterAddress ippPrinter(std::string uri) {
  return {PrinterAddress::Kind::Cups, {}, {}, 0, {}, {}, std::move(uri)};
}
// Keeps the picture's name in the same field as path does, so only the kind tells
// "preview:out.pdf" from a plain file out.pdf.
PrinterAddress preview(std::string p) {
  return {PrinterAddress::Kind::Preview, std::move(p), {}, 0, {}, {}, {}};
}

// Shows what is cut off and what is filled in. A socket without a port gets 9100, and the brackets
// of an IPv6 host are dropped, so [fe80::1]:631 gives host fe80::1 and port 631. An ipp or ipps
// target is kept whole, scheme included. With a single slash, "socket:/x" is just a path.
const AddressCase addressCases[] = {
    {"labels.prn", path("labels.prn")},
    {"/dev/usb/lp0", path("/dev/usb/lp0")},
    {"socket:/x", path("socket:/x")},
    {"socket://printer.local", socket("printer.local", 9100)},
    {"socket://192.0.2.7:9101", socket("192.0.2.7", 9101)},
    {"socket://[::1]", socket("::1", 9100)},
    {"socket://[fe80::1]:631", socket("fe80::1", 631)},
    {"|lp -d dotmatrix -o raw", command("lp -d dotmatrix -o raw")},
    {"preview:out.pdf", preview("out.pdf")},
    {"preview:dir/labels.png", preview("dir/labels.png")},
    {"cups:dotmatrix", cupsQueue("dotmatrix")},
    {"cups:Labels_2@x", cupsQueue("Labels_2@x")},
    {"ipp://printhost/printers/dotmatrix", ippPrinter("ipp://printhost/printers/dotmatrix")},
    {"ipps://printhost:8631/printers/q", ippPrinter("ipps://printhost:8631/printers/q")},
    {"ipp://[::1]:631/ipp/print", ippPrinter("ipp://[::1]:631/ipp/print")},
};

class PrinterAddresses : public testing::TestWithParam<AddressCase> {};

TEST_P(PrinterAddresses, ParseIntoTheirParts) {
  const AddressCase& c = GetParam();
  const ParsedPrinterTarget parsed = parsePrinterTarget(c.text);
  // Must be an ASSERT, as the next check dereferences the optional, which is not allowed when it
  // is empty.
  ASSERT_TRUE(parsed.address) << c.text << ": " << parsed.error;
  EXPECT_TRUE(*parsed.address == c.address) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, PrinterAddresses, testing::ValuesIn(addressCases));

// Text in seconds and the milliseconds it stands for, or nullopt where the text must be refused.
struct TimeoutCase {
  const char* text;
  std::optional<long> milliseconds;
};

// Both ends of the range are tried from inside and outside: 0.1 and 86400 are taken, 0.05 and
// 86401 are not. The whole text has to be a number, so a trailing unit as in "5s" or a leading
// space is refused, and so are "nan" and "inf".
const TimeoutCase timeoutCases[] = {
    {"30", 30000},          {"0.5", 500},
    {"0.1", 100},           {"86400", 86400000},
    {"2.25", 2250},         {"0", std::nullopt},
    {"0.05", std::nullopt}, {"-1", std::nullopt},
    {"", std::nullopt},     {"5s", std::nullopt},
    {" 5", std::nullopt},   {"nan", std::nullopt},
    {"inf", std::nullopt},  {"86401", std::nullopt},
};

TEST(PrinterTimeout, SecondsFromTheEnvironment) {
  for (const TimeoutCase& c : timeoutCases) {
    const auto got = parsePrinterTimeout(c.text);
    if (c.milliseconds) {
      // A row wrongly refused ends the whole test here, as got could not be dereferenced below;
      // the rows after it are then not tried.
      ASSERT_TRUE(got.has_value()) << "'" << c.text << "'";
      EXPECT_EQ(got->count(), *c.milliseconds) << "'" << c.text << "'";
    } else {
      EXPECT_FALSE(got.has_value()) << "'" << c.text << "'";
    }
  }
}

// Searches for the constant and not for a literal, so renaming the variable in the code keeps this
// test valid as long as the help follows.
TEST(PrinterTimeout, TheHelpNamesTheVariable) {
  EXPECT_NE(usageText().find(PrinterTimeoutVariable), std::string::npos);
}

}  // namespace
}  // namespace varnello

namespace varnello {
namespace {

// Gives every preview option in one line, with the job as the only bare word. Label and pitch are
// expected back as the text that was typed, while --labels arrives as the number 2.
TEST(PreviewCommandLine, TakesTheJobThePictureAndTheStock) {
  const std::vector<const char*> args = {"preview", "job.prn", "-o", "out.pdf", "--label",
                                         "4x1",     "--pitch", "1.5", "--labels", "2"};
  const CommandLine line = parseCommandLine(std::span<const char* const>(args));
  EXPECT_EQ(line.error, "");
  EXPECT_TRUE(line.preview);
  EXPECT_FALSE(line.print);
  EXPECT_EQ(line.previewOptions.job, "job.prn");
  EXPECT_EQ(line.previewOptions.output, "out.pdf");
  EXPECT_EQ(line.previewOptions.label, "4x1");
  EXPECT_EQ(line.previewOptions.pitch, "1.5");
  EXPECT_EQ(line.previewOptions.labels, 2);
}

// Errors and help must belong to the subcommand: the command field reads "varnello preview" even
// when parsing fails, and a second bare word is refused by name, not taken as another job.
TEST(PreviewCommandLine, SaysWhatIsWrongAsThePreviewCommand) {
  const std::vector<const char*> noOutput = {"preview", "job.prn"};
  const CommandLine a = parseCommandLine(std::span<const char* const>(noOutput));
  EXPECT_EQ(a.command, "varnello preview");
  EXPECT_NE(a.error.find("--output"), std::string::npos) << a.error;
  const std::vector<const char*> extra = {"preview", "a.prn", "b.prn", "-o", "x.pdf"};
  const CommandLine b = parseCommandLine(std::span<const char* const>(extra));
  EXPECT_EQ(b.error, "unexpected argument 'b.prn'");
  const std::vector<const char*> help = {"preview", "--help"};
  const CommandLine c = parseCommandLine(std::span<const char* const>(help));
  EXPECT_TRUE(c.help);
  EXPECT_NE(c.helpText.find("varnello preview"), std::string::npos) << c.helpText;
}

}  // namespace
}  // namespace varnello
