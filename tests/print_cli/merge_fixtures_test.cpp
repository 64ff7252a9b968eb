// Address lists as other programs export them (the files of fixtures/, made
// by fixtures/make_fixtures.py in each program's dialect and encoding),
// printed by the built program: byte for byte the labels a person expects
// of them, or refused with the message that says why.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/devices/scratch_dir.h"
#include "tests/print_cli/print_run.h"
#include "toolkit/core/cp850.h"
#include "toolkit/core/utf8.h"

namespace varnello {
namespace {

namespace fs = std::filesystem;

// Runs each row of a table through the built program and compares what comes out with what the row
// expects. The test copies the row's fixture into the scratch directory, runs a merge of it into
// out.prn there, and checks exit status, standard error and printed bytes in that order. The
// expected bytes are built here from plain UTF-8 lines and not by the printing code, so the two
// sides share only the toolkit's character conversion. A row that expects no labels expects a
// refusal, which must leave no out.prn behind.
const fs::path Fixtures = fs::path(VARNELLO_SOURCE_DIR) / "tests/print_cli/fixtures";

// The printer bytes of standard labels with these lines (UTF-8 as a person
// writes them, sent as code page 850).
std::string labels(const std::vector<std::vector<std::string>>& cards) {
  // The set-up bytes come once, before the first label. Each label after them is 5 lines of 40
  // characters plus CR LF and one bare CR LF, 5 * 42 + 2 = 212 bytes, so two labels make 3 + 2 *
  // 212 = 427 bytes.
  std::string out = "\x1b\x6c\x0a";
  for (const auto& card : cards) {
    // Always five lines: a card with fewer is filled up with blank ones, so a trailing "" in a
    // card changes no byte, while a "" in the middle moves the lines after it down.
    for (std::size_t i = 0; i < 5; ++i) {
      std::string line;
      if (i < card.size()) {
        // The loop has no step of its own: decodeUtf8 moves `at` past the character it reads. One
        // character becomes one byte, so the two bytes of 'ü' in UTF-8 become the single byte
        // 0x81.
        for (std::size_t at = 0; at < card[i].size();) {
          const std::optional<std::uint8_t> byte = unicodeToCp850(decodeUtf8(card[i], at));
          line += byte ? static_cast<char>(*byte) : '?';
        }
      }
      // Padding comes after the conversion, so it counts printed characters and not UTF-8 bytes. A
      // line over 40 would be cut here.
      line.resize(40, ' ');
      out += line + "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

struct FixtureCase {
  const char* name;
  const char* file;
  // Appended behind --printer out.prn as well, so a row can add options but needs no printer of
  // its own.
  std::vector<std::string> options;  // after --merge FILE
  // The labels printed, or none for a refusal.
  std::vector<std::vector<std::string>> printed;
  int status = 0;
  // What standard error says, whole.
  std::string said = "";
};

// GoogleTest calls this to describe a row. The names hold spaces and punctuation, which a test
// name may not, so the tests themselves go by their index in the table.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

// A row whose name starts with "..." uses the file of the row before it with other options.
// Refusals pair an empty `printed` with status 65; a warning goes with status 0 and printed
// labels, as in the row for the missing field 5.
const FixtureCase fixtureCases[] = {
    {"LibreOffice in German: semicolons, all quoted, Windows-1252, CR LF",
     "libreoffice_de.csv",
     {"--encoding", "cp1252", "--header"},
     {{"Jürgen Müller", "Hauptstraße 5", "50667", "Köln"},
      {"Zoë Ågren", "Große Bleiche 12", "55116", "Mainz"}}},
    {"... refused once for the file without its encoding",
     "libreoffice_de.csv",
     {"--header"},
     {},
     65,
     "libreoffice_de.csv is not UTF-8; it looks like Windows-1252: use "
     "--encoding cp1252\nvarnello print: 1 problem in libreoffice_de.csv; nothing was printed\n"},
    {"Excel in French: semicolons, UTF-8 with a mark, a typographic apostrophe and quotes",
     "excel_fr.csv",
     {"--header"},
     {{"René Lefèvre", "3 rue de l'Église", "69002", "Lyon"},
      {"Anaïs Noël", "12, avenue \"Foch\"", "75016", "Paris"}}},
    {"Outlook: Windows-1252, a street of two lines, columns picked by name",
     "outlook.csv",
     {"--encoding", "cp1252", "--header", "--fields",
      "Company,Business Street,Business City,Business Postal Code"},
     {{"Café Ré Ltd", "Unit 4", "18 Quay Street", "Galway", "H91 X2F0"},
      {"Nordström AB", "Storgatan 1", "Malmö", "211 34"}}},
    {"Google Contacts: 30 columns, the formatted address picked",
     "google.csv",
     {"--header", "--fields", "Name,Address 1 - Formatted"},
     {{"Ann Smith", "Flat 2", "12 Mill Lane", "Hove", "BN3 1AA"},
      {"Bob Jones", "3 Quay Road", "Whitby YO21 1BX"}}},
    {"... every column of it is more than a label holds",
     "google.csv",
     {"--header"},
     {},
     65,
     "google.csv:2: needs 10 lines (at most 5; --fields picks the ones to print)\n"
     "google.csv:6: needs 8 lines (at most 5; --fields picks the ones to print)\n"
     "varnello print: 2 problems in google.csv; nothing was printed\n"},
    {"a phone's vCard 2.1: quoted-printable, soft breaks, the preferred address",
     "phone_21.vcf",
     {},
     {{"Jürgen Müller", "Hauptstraße 5", "Köln 50667", "Deutschland"},
      {"Ann Smith", "12 Mill Lane", "Flat 2", "Hove East Sussex BN3 1AA"}}},
    {"an address book's vCard 4.0: folded lines, the organisation asked for",
     "addressbook_40.vcf",
     {"--fields", "name,org,address"},
     {{"Anaïs Noël", "Noël & Fils, Vins", "12 avenue Foch", "Paris 75016", "France"}}},
    {"... and its parts picked one by one",
     "addressbook_40.vcf",
     {"--fields", "code,locality"},
     {{"75016", "Paris"}}},
    {"accents as combining marks, curly quotes, a dash and an ellipsis",
     "marks.csv",
     {"--header"},
     {{"René Lefèvre", "3 rue de l'Église", "Lyon"}, {"\"La Cave\" - Café", "Quai Noël...", "Paris"}}},
    {"an empty middle column closes up",
     "addresses.csv",
     {"--header"},
     {{"Ann Smith", "12 Mill Lane", "Hove", "BN3 1AA"},
      {"Bob Jones", "Unit 4", "3 Quay Road", "Whitby", "YO21 1BX"},
      {"Cy Young", "7 High Street", "Rye"}}},
    {"... or keeps its line; a record short of a picked column is warned of",
     "addresses.csv",
     {"--header", "--keep-blank-lines", "--fields", "1,2,3,4,5"},
     {{"Ann Smith", "12 Mill Lane", "", "Hove", "BN3 1AA"},
      {"Bob Jones", "Unit 4", "3 Quay Road", "Whitby", "YO21 1BX"},
      {"Cy Young", "7 High Street", "", "Rye", ""}},
     0,
     "addresses.csv:4: warning: no field 5 (postcode) (the record has 4): a blank line\n"},
    {"a TSV with bare quotes takes them as text",
     "records.tsv",
     {"--header"},
     {{"12\" Vinyl", "The \"Quotes\"", "Record Shop"}}},
    {"a file that reads two ways is refused with both readings",
     "two_ways.csv",
     {},
     {},
     65,
     "two_ways.csv reads two ways: line 1 is 2 fields with ',' (Ann Smith;12 Mill "
     "Lane |  Flat 2;Hove) and 3 fields with ';' (Ann Smith | 12 Mill Lane, Flat 2 | Hove); say "
     "which with --delimiter\nvarnello print: 1 problem in two_ways.csv; nothing was printed\n"},
    {"... and read as --delimiter says",
     "two_ways.csv",
     {"--delimiter", ";"},
     {{"Ann Smith", "12 Mill Lane, Flat 2", "Hove"}, {"Bob Jones", "3 Quay Road, Rear", "Whitby"}}},
};

class MergeFixtures : public ScratchDirTest, public testing::WithParamInterface<FixtureCase> {};

TEST_P(MergeFixtures, PrintAsAPersonExpectsOrSayWhyNot) {
  const FixtureCase& c = GetParam();
  // The program is given the bare file name, so the messages in the table can be compared whole,
  // without the path of the source tree.
  fs::copy_file(Fixtures / c.file, fs::current_path() / c.file);
  std::vector<std::string> args = {"print", "--quiet", "--merge", c.file, "--printer", "out.prn"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const PrintRun run = runVarnello(fs::current_path(), args);
  EXPECT_EQ(run.status, c.status) << run.errors;
  EXPECT_EQ(run.errors, c.said);
  if (c.printed.empty()) {
    // The file must not even exist: a refusal comes before the printer is opened, so an empty
    // out.prn would fail here too.
    EXPECT_FALSE(fs::exists("out.prn"));
  } else {
    EXPECT_EQ(fileBytes("out.prn"), labels(c.printed));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MergeFixtures, testing::ValuesIn(fixtureCases));

}  // namespace
}  // namespace varnello
