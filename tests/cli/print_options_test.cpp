/*
 * Runs argument lists through the print command's CLI11 parser and checks either the options that
 * come out or the message that refuses them. Most tests go through parse(), which builds a fresh
 * app, has addPrintCommand tie the flags to a PrintOptions, parses, and then asks
 * printOptionsError about what CLI11 let through. Both stages report into one string, so a test
 * need not know which of them refused. Refusals sit in a table run as a parameterized suite, while
 * the help test works on the subcommand directly.
 */
#include "cli/print_options.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace varnello {
namespace {

// An empty error means that both stages accepted the arguments, so tests check it along with the
// options.
struct Parsed {
  PrintOptions options;
  std::string error;  // CLI11's, or printOptionsError's
};

Parsed parse(std::vector<const char*> args) {
  Parsed out;
  CLI::App app("test", "varnello");
  // The options are bound to out.options itself, so parsing writes straight into the result.
  addPrintCommand(app, out.options);
  // The program name and the subcommand go in front here, so a case lists only the words that
  // follow "print".
  args.insert(args.begin(), {"varnello", "print"});
  try {
    app.parse(static_cast<int>(args.size()), args.data());
    // Reached only if CLI11 threw nothing, so this check of the options as a whole never hides a
    // parse error.
    out.error = printOptionsError(out.options);
  } catch (const CLI::ParseError& e) {
    out.error = e.what();
  }
  return out;
}

TEST(PrintOptions, ASingleLabelWithEveryPrintOption) {
  // "--skip-after=-2" uses the = form, which ties the negative number to its option, so the
  // leading dash cannot be taken for the start of another one.
  const Parsed p = parse({"HOME.LBL", "--copies", "250", "--two-part", "--skip-before", "0",
                          "--skip-after=-2", "--upper-case", "--no-punctuation", "--printer",
                          "socket://host:9101", "--start-at", "40", "--quiet"});
  ASSERT_EQ(p.error, "");
  const PrintOptions& o = p.options;
  EXPECT_EQ(o.label, "HOME.LBL");
  EXPECT_EQ(o.copies, 250);
  EXPECT_TRUE(o.twoPart);
  EXPECT_EQ(o.skipBefore, std::int16_t{0});
  EXPECT_EQ(o.skipAfter, std::int16_t{-2});
  EXPECT_TRUE(o.upperCase);
  EXPECT_TRUE(o.noPunctuation);
  EXPECT_EQ(o.printer, "socket://host:9101");
  EXPECT_EQ(o.startAt, 40);
  EXPECT_TRUE(o.quiet);
  EXPECT_FALSE(o.merge);
}

TEST(PrintOptions, TheShortNamesOfLpAndLpr) {
  struct Case {
    std::vector<const char*> args;
    int copies;
    std::optional<std::string> printer;
  };
  // A queue given with -d or -P is stored as a printer address, "cups:" plus its name, and the
  // last of several -d wins, so "-d a -d b" gives "cups:b". The count may be joined to its letter,
  // as in "-n12".
  const Case cases[] = {
      {{"HOME.LBL", "-n", "12"}, 12, std::nullopt},
      {{"HOME.LBL", "-n12", "-d", "dotmatrix"}, 12, "cups:dotmatrix"},
      {{"HOME.LBL", "-P", "dotmatrix"}, 1, "cups:dotmatrix"},
      {{"HOME.LBL", "-d", "a", "-d", "b"}, 1, "cups:b"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.error, "") << c.args.back();
    EXPECT_EQ(p.options.copies, c.copies) << c.args.back();
    EXPECT_EQ(p.options.printer, c.printer) << c.args.back();
  }
}

TEST(PrintOptions, DefaultsAreOneCopyAndTheSkipsOfTheSettings) {
  const Parsed p = parse({"HOME.LBL"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.copies, 1);
  EXPECT_EQ(p.options.startAt, 1);
  EXPECT_FALSE(p.options.skipBefore);
  EXPECT_FALSE(p.options.skipAfter);
  EXPECT_FALSE(p.options.printer);
}

TEST(PrintOptions, AMergeWithItsFormat) {
  const Parsed p =
      parse({"--merge", "list.txt", "--tsv", "--header", "--fields", "name,city", "--truncate"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.merge, "list.txt");
  EXPECT_TRUE(mergeIsTsv(p.options));
  EXPECT_TRUE(p.options.header);
  EXPECT_EQ(p.options.fields, "name,city");
  EXPECT_TRUE(p.options.truncate);
}

TEST(PrintOptions, TheKindOfAMergeFileComesFromItsNameOrTheOptions) {
  struct Case {
    std::vector<const char*> args;
    bool tsv;
    bool vcard;
  };
  // The ending of the name decides, in either case of letters, until an option says otherwise.
  // --header turns contacts.vcf into a CSV file, and --delimiter takes a.tsv out of the TSV kind.
  // Even "--delimiter tab" leaves mergeIsTsv false: the file is then CSV with a tab between its
  // fields.
  const Case cases[] = {
      {{"--merge", "contacts.vcf"}, false, true},
      {{"--merge", "contacts.VCF"}, false, true},
      {{"--merge", "-", "--vcard"}, false, true},
      {{"--merge", "contacts.vcf", "--header"}, false, false},  // a CSV file, its name aside
      {{"--merge", "a.tsv", "--delimiter", ";"}, false, false},
      {{"--merge", "a.txt", "--delimiter", "tab"}, false, false},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.error, "") << c.args[1];
    EXPECT_EQ(mergeIsTsv(p.options), c.tsv) << c.args[1];
    EXPECT_EQ(mergeIsVcard(p.options), c.vcard) << c.args[1];
  }
  // The word "tab" stands for the tab character, while another separator is given as the character
  // itself.
  EXPECT_EQ(parse({"--merge", "a.txt", "--delimiter", "tab"}).options.delimiter, '\t');
  EXPECT_EQ(parse({"--merge", "a.txt", "--delimiter", "|"}).options.delimiter, '|');
  // Field names need --header for a CSV file, as the usage table shows, but are accepted for
  // contact cards without it.
  EXPECT_EQ(parse({"--merge", "a.vcf", "--fields", "name,org"}).error, "");
}

TEST(PrintOptions, AFileNamedTsvIsReadAsTabSeparated) {
  // The ending is compared without regard to case, and "-" has no ending to go by.
  EXPECT_TRUE(mergeIsTsv(parse({"--merge", "customers.TSV"}).options));
  EXPECT_FALSE(mergeIsTsv(parse({"--merge", "customers.csv"}).options));
  EXPECT_FALSE(mergeIsTsv(parse({"--merge", "-"}).options));
}

// The error must not be empty, because find() locates an empty string in every message and the
// case would then pass whatever happened.
struct UsageCase {
  std::vector<const char*> args;
  const char* error;  // a part of the message
};

// GoogleTest finds this by its name and argument type and uses it to show the parameter. The
// brackets keep words apart that hold spaces, such as "a b".
void PrintTo(const UsageCase& c, std::ostream* os) {
  for (const char* a : c.args) *os << "[" << a << "] ";
}

// Several cases stand just past a limit: 32768 is one more than an int16_t holds, six fields are
// one more than the five allowed, and --start-at 4 comes after the last of 3 copies. Others pair
// options that are valid alone but not together, or leave out one that another depends on.
const UsageCase usageCases[] = {
    {{}, "a label file or --merge FILE is needed"},
    {{"HOME.LBL", "--copies", "0"}, "--copies"},
    {{"HOME.LBL", "--copies", "10000"}, "--copies"},
    {{"HOME.LBL", "--copies", "many"}, "--copies"},
    {{"HOME.LBL", "--skip-before", "32768"}, "--skip-before"},
    {{"HOME.LBL", "--start-at", "0"}, "--start-at"},
    {{"HOME.LBL", "--copies", "3", "--start-at", "4"}, "--start-at 4 is past the last of 3 copies"},
    {{"HOME.LBL", "--printer", "socket://"}, "no host"},
    {{"HOME.LBL", "-n", "0"}, "--copies: Value 0 not in range"},
    {{"HOME.LBL", "-d", "a b"}, "no spaces"},
    {{"HOME.LBL", "-d", "q", "--printer", "x.prn"}, "excludes"},
    {{"HOME.LBL", "-P", "q", "--preview", "x.pdf"}, "excludes"},
    {{"HOME.LBL", "--tsv"}, "--merge"},
    {{"HOME.LBL", "--header"}, "--merge"},
    {{"HOME.LBL", "--fields", "1"}, "--merge"},
    {{"HOME.LBL", "--truncate"}, "--merge"},
    {{"--merge", "a.csv", "--two-part"}, "--two-part --merge needs LABEL.LBL"},
    {{"HOME.LBL", "--merge", "a.csv"}, "LABEL.LBL is only for the From part"},
    {{"--merge", "a.csv", "--fields", "name"}, "--fields by name needs --header"},
    {{"--merge", "a.csv", "--fields", "1,2,3,4,5,6"}, "at most 5"},
    {{"--merge", "a.csv", "--fields", "0"}, "count from 1"},
    {{"--merge", "a.csv", "--encoding", "klingon-8"},
     "'klingon-8' is no encoding the C library's iconv knows"},
    {{"--merge", "a.csv", "--delimiter", "ab"}, "'ab' is no separator"},
    {{"--merge", "a.csv", "--delimiter", "\""}, "is no separator"},
    {{"--merge", "a.csv", "--tsv", "--delimiter", ";"}, "excludes"},
    {{"--merge", "a.txt", "--vcard", "--header"}, "excludes"},
    {{"--merge", "a.txt", "--vcard", "--tsv"}, "excludes"},
    {{"HOME.LBL", "--encoding", "cp1252"}, "--merge"},
    {{"HOME.LBL", "--keep-blank-lines"}, "--merge"},
    {{"HOME.LBL", "--colour"}, "--colour"},
    {{"A.LBL", "B.LBL"}, "B.LBL"},
};

class PrintUsageCases : public testing::TestWithParam<UsageCase> {};

TEST_P(PrintUsageCases, IsAUsageError) {
  const UsageCase& c = GetParam();
  const Parsed p = parse(c.args);
  // Only a part of the message is compared, so the words around it may change. Arguments that are
  // wrongly accepted leave the error empty, which contains none of the parts, and the case fails.
  EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
}

INSTANTIATE_TEST_SUITE_P(Table, PrintUsageCases, testing::ValuesIn(usageCases));

TEST(PrintOptions, HelpNamesEveryOptionTheExitStatusesAndAnExample) {
  PrintOptions options;
  CLI::App app("test", "varnello");
  // parse() drops its app on return, so this test builds its own and keeps it alive while it uses
  // the reference to the subcommand.
  CLI::App& print = addPrintCommand(app, options);
  const std::string help = print.help();
  for (const char* part :
       {"-n,--copies", "-d,-P QUEUE", "-h,--help", "--two-part", "--skip-before", "--skip-after", "--upper-case",
        "--no-punctuation", "--printer", "--merge", "--tsv", "--header", "--fields", "--truncate",
        "--start-at", "--quiet", "Exit status", "65 bad data", "74 printer fault",
        "varnello print --merge addresses.csv"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace varnello
