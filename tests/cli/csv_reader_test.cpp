/*
 * Feeds byte strings to the CSV reader and compares the records, the lines they start on and the
 * fault, if there is one, with what is expected. The tests go through readAll(), which cuts the
 * input into pieces, collects what the reader hands to its callback and turns a syntax error into
 * text. The table tests have their results written out. The scan tests take a reading by libcsv
 * alone as their measure and ask for the same from each width the processor runs, wherever pieces
 * and blocks end.
 */
#include "cli/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnello {
namespace {

// The result of one reading. `records` and `lines` run in step, and after a fault they still hold
// what was delivered before it.
struct Read {
  std::vector<std::vector<std::string>> records;
  std::vector<long> lines;
  std::string error;  // "LINE: text" of a CsvSyntaxError
};

// Feeds `bytes` in pieces of `piece` bytes (0: all at once).
// `printable`, where given, gets each record's printableAscii.
Read readAll(const std::string& bytes, CsvReader::Separator separator, std::size_t piece,
             CsvReader::PlainLineScan scan = CsvReader::PlainLineScan::On,
             std::vector<bool>* printable = nullptr) {
  Read out;
  CsvReader reader(separator, scan);
  const auto take = [&](const CsvRecord& r) {
    // The fields are copied into strings, so the result does not depend on how long the reader
    // keeps the bytes behind a record.
    out.records.emplace_back(r.fields.begin(), r.fields.end());
    out.lines.push_back(r.line);
    if (printable != nullptr) printable->push_back(r.printableAscii);
  };
  try {
    if (piece == 0) {
      reader.feed(bytes, take);
    } else {
      // substr shortens the last piece to what is left: 7 bytes in pieces of 5 go in as 5 and 2.
      for (std::size_t i = 0; i < bytes.size(); i += piece)
        reader.feed(std::string_view(bytes).substr(i, piece), take);
    }
    // Must follow the last piece: only here can the reader know that a last record has no line
    // break or that a quote stays open. It can throw as feed does, so it stands inside the try.
    reader.finish(take);
  } catch (const CsvSyntaxError& e) {
    out.error = std::to_string(e.line()) + ": " + e.what();
  }
  return out;
}

// One row of the table. Where `error` is set, `records` and `lines` are what must be read before
// the fault.
struct CsvCase {
  const char* name;
  std::string bytes;
  std::vector<std::vector<std::string>> records;
  std::vector<long> lines;
  std::string error = "";  // the start of the expected error
  CsvReader::Separator separator = CsvReader::Separator::Comma;
};

const CsvCase csvCases[] = {
    {"plain records with LF", "a,b,c\nd,e\n", {{"a", "b", "c"}, {"d", "e"}}, {1, 2}},
    {"CR LF records and no line break at the end", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
    {"a quoted comma stays in its field", "\"Smith, Ann\",Hove\n", {{"Smith, Ann", "Hove"}}, {1}},
    {"doubled quotes are one quote", "\"12 \"\"Rose\"\" Lane\"\n", {{"12 \"Rose\" Lane"}}, {1}},
    {"a quoted LF is kept and the next record knows its line",
     "\"Flat 4\nQuay Road\",x\ny\n",
     {{"Flat 4\nQuay Road", "x"}, {"y"}},
     {1, 3}},
    {"a quoted CR LF is kept", "\"a\r\nb\"\r\nc\r\n", {{"a\r\nb"}, {"c"}}, {1, 3}},
    {"blanks belong to the field", " a , b \n", {{" a ", " b "}}, {1}},
    {"empty fields count", ",,\n\"\",x\n", {{"", "", ""}, {"", "x"}}, {1, 2}},
    {"empty lines are no records but count as lines", "a\n\n\r\nb\n", {{"a"}, {"b"}}, {1, 4}},
    {"a byte-order mark is passed over", "\xEF\xBB\xBFname,city\n", {{"name", "city"}}, {1}},
    {"a byte-order mark alone is an empty file", "\xEF\xBB\xBF", {}, {}},
    {"the mark's bytes elsewhere are text", "x\xEF\xBB\xBF\n", {{"x\xEF\xBB\xBF"}}, {1}},
    {"a lone first byte of the mark is text", "\xEF", {{"\xEF"}}, {1}},
    {"empty input has no record", "", {}, {}},
    {"tabs separate TSV, commas do not",
     "a,b\tc\n",
     {{"a,b", "c"}},
     {1},
     "",
     CsvReader::Separator::Tab},
    {"TSV quotes like CSV", "\"a\tb\"\tc\n", {{"a\tb", "c"}}, {1}, "", CsvReader::Separator::Tab},
    {"a quote inside an unquoted field is refused with its line",
     "ok\nab\"c\n",
     {{"ok"}},
     {1},
     "2: a quote out of place"},
    {"text after a closing quote is refused", "\"ab\"c\n", {}, {}, "1: a quote out of place"},
    {"records before a fault in their line are read",
     "a\rb\rc\"d\n",
     {{"a"}, {"b"}},
     {1, 1},
     "1: a quote out of place"},
    {"a quote never closed is refused at the line its record starts",
     "a\n\"b\nc\nd",
     {{"a"}},
     {1},
     "2: a quoted field that is never closed"},
};

// GoogleTest finds this function by its name and argument type, so it must stay in the namespace
// of CsvCase. Failures then show the row's name in place of its raw bytes.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

class CsvReaderCases : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvReaderCases, ReadsTheSameRecordsInAnyPieces) {
  const CsvCase& c = GetParam();
  // Single bytes split each CR LF, doubled quote and byte-order mark between calls, so the reader
  // has to carry its state from one feed to the next.
  for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
    const Read got = readAll(c.bytes, c.separator, piece);
    EXPECT_EQ(got.records, c.records) << c.name << ", pieces of " << piece;
    EXPECT_EQ(got.lines, c.lines) << c.name << ", pieces of " << piece;
    if (c.error.empty()) {
      EXPECT_EQ(got.error, "") << c.name << ", pieces of " << piece;
    } else {
      EXPECT_EQ(got.error.substr(0, c.error.size()), c.error)
          << c.name << ", pieces of " << piece << ": " << got.error;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CsvReaderCases, testing::ValuesIn(csvCases));

TEST(CsvReader, ALineLongerThanOnePieceOfTheParserIsOneRecord) {
  const std::string longField(200 * 1024, 'x');
  const Read got = readAll(longField + ",y\nz\n", CsvReader::Separator::Comma, 0);
  ASSERT_EQ(got.records.size(), 2u);
  EXPECT_EQ(got.records[0], (std::vector<std::string>{longField, "y"}));
  EXPECT_EQ(got.lines, (std::vector<long>{1, 2}));
}

TEST(CsvReader, ManyRecordsKeepTheirLineNumbers) {
  std::string bytes;
  for (int i = 1; i <= 5000; ++i) bytes.append("r").append(std::to_string(i)).append(",\"q\nq\"\n");
  const Read got = readAll(bytes, CsvReader::Separator::Comma, 4096);
  ASSERT_EQ(got.records.size(), 5000u);
  EXPECT_EQ(got.records[4999], (std::vector<std::string>{"r5000", "q\nq"}));
  EXPECT_EQ(got.lines[4999], 9999);
}

// Lines the scan takes, lines it leaves to libcsv, and the bytes between:
// each must read as libcsv alone reads it. The long lines cross the blocks
// the scan looks at.
const std::string address = "Customer 7,\"Flat 7, 7 Mill Lane\",District 7,Town 7,AB7 7CD";
// No results are written here, as each row is only compared with libcsv's own reading, once for
// each separator. In the row of x's, commas and y's, bytes 64, 128 and 192 fall inside the x's,
// the quoted commas and the y's, so each of these runs crosses an edge when blocks are counted
// from the start.
const std::string scanCases[] = {
    address + "\r\n" + address + "\r\n" + address,
    address + "\n\"a\"\"b\",c\n" + address + "\n",
    address + ",\"two\nlines\"\r\n" + address + "\r\n",
    "a\rb\r\r\n\n" + address + "\r",
    ",\n,,\n\"\"\n\"\",\"\"\n\t\n",
    std::string(70, 'x') + ",\"" + std::string(70, ',') + "\"\n" + std::string(63, 'y') + "\n",
    address + "\nab\"c\n" + address,
    address + "\n\"ab\"c\n",
    address + "\n\"ab\" \n",
    address + "\n\"never closed,\n" + address,
    address + "\n\"",
    "\xEF\xBB\xBF" + address + "\n",
    "\"a\tb\"\tc\n\"\"\t\"\"\"\"\n" + address + "\t\"x\ty\"\n",
};

// The widths of the scan this processor runs, by name.
std::vector<std::pair<const char*, CsvReader::PlainLineScan>> scanWidths() {
  std::vector<std::pair<const char*, CsvReader::PlainLineScan>> widths;
  for (const auto& width : {std::pair{"bytewise", CsvReader::PlainLineScan::Bytewise},
                            std::pair{"SSE2", CsvReader::PlainLineScan::Sse2},
                            std::pair{"AVX2", CsvReader::PlainLineScan::Avx2}}) {
    // A width the processor cannot run is left out, since its instructions would not execute. The
    // tests that loop over this list then pass without having tried that width.
    if (CsvReader::scanRuns(width.second)) widths.push_back(width);
  }
  return widths;
}

TEST(CsvReader, TheScanOfPlainLinesReadsAsLibcsvAlone) {
  for (const auto& [width, scan] : scanWidths()) {
    for (const std::string& bytes : scanCases) {
      for (const auto separator : {CsvReader::Separator::Comma, CsvReader::Separator::Tab}) {
        // With the scan off and the input in one piece, this is the reading the others are
        // measured by. It is made afresh for each separator, because the same bytes split
        // differently.
        const Read libcsv = readAll(bytes, separator, 0, CsvReader::PlainLineScan::Off);
        // 1, 3 and 17 bytes are less than a block of 64, 64 is exactly one, and 100 ends inside
        // the second.
        for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{17},
                                  std::size_t{64}, std::size_t{100}}) {
          const Read scanned = readAll(bytes, separator, piece, scan);
          const std::string where = std::string(width) + ", " + testing::PrintToString(bytes) +
                                    ", pieces of " + std::to_string(piece);
          EXPECT_EQ(scanned.records, libcsv.records) << where;
          EXPECT_EQ(scanned.lines, libcsv.lines) << where;
          EXPECT_EQ(scanned.error, libcsv.error) << where;
        }
      }
    }
  }
}

// Each piece of a line at every place in the blocks of sixty-four bytes the
// scan looks at, and on both sides of their edges: what is read, and which
// records are known to be printable ASCII, are the same at every width.
TEST(CsvReader, EveryWidthOfTheScanReadsAcrossTheEdgesOfItsBlocks) {
  // Each piece holds bytes that can change how a line is read. The tab in the fifth is ordinary
  // quoted text when commas separate, but a quoted separator when tabs do.
  const std::string pieces[] = {
      "\"a,b\"\r\n",  "x\r\n\"q\",", "\r\r\n\n",   "\"\"\r",      "\xC3\xA9,\"\t\"\n",
      "\"ab\"c\n",    "\"two\nlines\"", "a\"b\n",      "\"a\"\"b\"\n", "\x7F\r\n",
  };
  for (const std::string& piece : pieces) {
    // After the filler and the comma a piece starts at byte 1 to 140, which covers every offset in
    // a block of 64 at least twice. When commas separate, that comma also lets a quote at the
    // start of a piece open a field.
    for (std::size_t shift = 0; shift < 140; ++shift) {
      const std::string bytes =
          std::string(shift, 'y') + "," + piece + address + "\r\n" + address + "\n";
      for (const auto separator : {CsvReader::Separator::Comma, CsvReader::Separator::Tab}) {
        const Read libcsv = readAll(bytes, separator, 0, CsvReader::PlainLineScan::Off);
        std::vector<bool> printable;
        for (const auto& [width, scan] : scanWidths()) {
          std::vector<bool> known;
          const Read scanned = readAll(bytes, separator, 0, scan, &known);
          const std::string where = std::string(width) + ", " + testing::PrintToString(bytes);
          EXPECT_EQ(scanned.records, libcsv.records) << where;
          EXPECT_EQ(scanned.lines, libcsv.lines) << where;
          EXPECT_EQ(scanned.error, libcsv.error) << where;
          // The first width that delivers a record sets the flags the later ones must match. The
          // libcsv reading above does not ask for its flags, so they are not compared.
          if (printable.empty()) printable = known;
          EXPECT_EQ(known, printable) << where;
        }
      }
    }
  }
}

TEST(CsvReader, TheScanTakesQuotedSeparatorsAndLeavesDoubledQuotesToLibcsv) {
  const Read got = readAll(address + "\n\"Smith, \"\"Ann\"\"\",Hove\n" + address + "\n",
                           CsvReader::Separator::Comma, 0);
  ASSERT_EQ(got.records.size(), 3u);
  EXPECT_EQ(got.records[0], (std::vector<std::string>{"Customer 7", "Flat 7, 7 Mill Lane",
                                                      "District 7", "Town 7", "AB7 7CD"}));
  EXPECT_EQ(got.records[1], (std::vector<std::string>{"Smith, \"Ann\"", "Hove"}));
  EXPECT_EQ(got.records[2], got.records[0]);
  EXPECT_EQ(got.lines, (std::vector<long>{1, 2, 3}));
}

// Printable ASCII alone lets the check pass a record by its lengths; any
// other byte in a field, a tab among them, must make it look closer.
TEST(CsvReader, ARecordOfPrintableAsciiAloneIsKnownAsOne) {
  // Only bytes inside fields count. A tab between TSV fields leaves the flag true, while a tab
  // within a quoted field clears it.
  const struct {
    const char* what;
    std::string bytes;
    CsvReader::Separator separator;
    bool printable;
  } cases[] = {
      {"an address", address + "\r\n", CsvReader::Separator::Comma, true},
      {"an accent", address + "\xC3\xA9\n", CsvReader::Separator::Comma, false},
      {"a DEL", "a\x7F,b\n", CsvReader::Separator::Comma, false},
      {"a tab in CSV", "a\tb,c\n", CsvReader::Separator::Comma, false},
      {"tabs between TSV fields", "a b\tc\t\"d, e\"\n", CsvReader::Separator::Tab, true},
      {"a tab inside quotes in TSV", "a\t\"b\tc\"\n", CsvReader::Separator::Tab, false},
  };
  for (const auto& [width, scan] : scanWidths()) {
    for (const auto& c : cases) {
      std::vector<bool> printable;
      readAll(c.bytes, c.separator, 0, scan, &printable);
      // Each case is one record, so comparing the whole vector also checks that exactly one was
      // delivered.
      EXPECT_EQ(printable, std::vector<bool>{c.printable}) << c.what << ", " << width;
    }
  }
}

}  // namespace
}  // namespace varnello
