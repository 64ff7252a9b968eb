/*
 * Feeds CSV and TSV text to the reader and compares the records, the line each begins on and the
 * error with what is expected. readAll turns one run into a Read and catches the syntax error
 * there, so that the records delivered before a fault can be checked too. Most inputs are fed
 * whole and again in small pieces, because the result must not depend on where a piece ends. Other
 * tests cover the size limit of a record, long inputs and the flag for printable ASCII.
 */
#include "cli/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnello {
namespace {

// Entry i of records and entry i of lines belong to the same record; lines count from 1.
struct Read {
  std::vector<std::vector<std::string>> records;
  std::vector<long> lines;
  std::string error;  // "LINE: text" of a CsvSyntaxError
};

// Feeds `bytes` in pieces of `piece` bytes (0: all at once).
// `printable`, where given, gets each record's printableAscii.
Read readAll(const std::string& bytes, CsvReader::Separator separator, std::size_t piece,
             std::vector<bool>* printable = nullptr) {
  Read out;
  CsvReader reader(separator);
  const auto take = [&](const CsvRecord& r) {
    out.records.emplace_back(r.fields.begin(), r.fields.end());
    out.lines.push_back(r.line);
    if (printable != nullptr) printable->push_back(r.printableAscii);
  };
  try {
    if (piece == 0) {
      reader.feed(bytes, take);
    } else {
      // substr shortens the last piece to what is left. Empty input never enters this loop, so
      // finish alone has to cope with it.
      for (std::size_t i = 0; i < bytes.size(); i += piece)
        reader.feed(std::string_view(bytes).substr(i, piece), take);
    }
    // A last record without a line break and a quote never closed come to light only at the end of
    // input, so finish takes the callback too and stands inside the try.
    reader.finish(take);
  } catch (const CsvSyntaxError& e) {
    out.error = std::to_string(e.line()) + ": " + e.what();
  }
  return out;
}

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

// GoogleTest finds this by the argument's namespace and shows a case by its name instead of
// dumping its bytes.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

class CsvReaderCases : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvReaderCases, ReadsTheSameRecordsInAnyPieces) {
  const CsvCase& c = GetParam();
  // Pieces of one byte part each CR from its LF, each doubled quote and the bytes of the
  // byte-order mark, so the reader must carry its state from feed to feed.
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

// A record past what a record may hold is refused where it begins, before
// memory grows with it; the records before it come whole.
struct RunOnCase {
  const char* name;
  std::string bytes;
  long line;
};

// Must stand before runOnCases: the objects of one source file are initialised in order, and that
// table is built from this string.
const std::string Mib(1024 * 1024, 'x');

const RunOnCase runOnCases[] = {
    {"one field of 2 MiB", "Ann,Hove\n" + Mib + Mib + "\n", 2},
    {"a quote never closed in a large export",
     "Ann,Hove\nBob,\"Whitby\n" + [] {
       std::string lines;
       while (lines.size() < 3 * 1024 * 1024) lines += "Cara,12 Mill Lane,York\n";
       return lines;
     }(),
     2},
    {"a file of NULs", "Ann\n" + std::string(3 * 1024 * 1024, '\0'), 2},
    {"a record of a million empty fields", "Ann\n\n" + std::string(1024 * 1024 + 5, ',') + "\n", 3},
};

class RunOnRecords : public testing::TestWithParam<RunOnCase> {};

TEST_P(RunOnRecords, AreRefusedWhereTheyBegin) {
  const RunOnCase& c = GetParam();
  for (const std::size_t piece : {std::size_t{0}, std::size_t{100000}}) {
    const Read read = readAll(c.bytes, CsvReader::Separator::Comma, piece);
    // readAll puts the line number before the first colon, so the text up to there is compared as
    // a whole; a mere prefix test would take 20 for 2.
    EXPECT_EQ(read.error.substr(0, read.error.find(':')), std::to_string(c.line))
        << c.name << ": " << read.error;
    EXPECT_NE(read.error.find("runs on past 1 MiB"), std::string::npos) << c.name;
    ASSERT_FALSE(read.records.empty()) << c.name;
    EXPECT_EQ(read.records.front().front(), "Ann") << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RunOnRecords, testing::ValuesIn(runOnCases));

TEST(CsvReader, ARecordJustUnderTheLimitIsRead) {
  // With "a," in front the record comes to 98 bytes under the limit.
  const std::string field(CsvReader::MaxRecordBytes - 100, 'y');
  const Read read = readAll("a," + field + "\nb\n", CsvReader::Separator::Comma, 0);
  EXPECT_EQ(read.error, "");
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0][1].size(), field.size());
}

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

// Address lines, quoted fields, line breaks and faults side by side, read
// in pieces that fall at every place of them.
const std::string address = "Customer 7,\"Flat 7, 7 Mill Lane\",District 7,Town 7,AB7 7CD";

TEST(CsvReader, RecordsAndFaultsAmongAddressLinesReadTheSameInAnyPieces) {
  const struct {
    std::string bytes;
    std::size_t records;
    std::vector<long> lines;
    std::string error;
  } cases[] = {
      {address + "\r\n" + address + "\r\n" + address, 3, {1, 2, 3}, ""},
      {address + "\n\"a\"\"b\",c\n" + address + "\n", 3, {1, 2, 3}, ""},
      {address + ",\"two\nlines\"\r\n" + address + "\r\n", 2, {1, 3}, ""},
      {"a\rb\r\r\n\n" + address + "\r", 3, {1, 1, 3}, ""},
      {address + "\nab\"c\n" + address, 1, {1}, "2: a quote out of place"},
      {address + "\n\"ab\" \n", 1, {1}, "2: a quote out of place"},
      {address + "\n\"two\nlines\"x\n", 1, {1}, "3: a quote out of place"},
      {address + "\n\"never closed,\nHove\n", 1, {1}, "2: a quoted field that is never closed"},
      {address + "\n\"closed on the next line,\n" + address, 1, {1}, "3: a quote out of place"},
      {address + "\n\"", 1, {1}, "2: a quoted field that is never closed"},
  };
  for (const auto& c : cases) {
    const Read whole = readAll(c.bytes, CsvReader::Separator::Comma, 0);
    const std::string where = testing::PrintToString(c.bytes);
    EXPECT_EQ(whole.records.size(), c.records) << where;
    EXPECT_EQ(whole.lines, c.lines) << where;
    EXPECT_EQ(whole.error.substr(0, c.error.size()), c.error) << where << ": " << whole.error;
    // An address line is 58 bytes: pieces of 64 reach past its end, while the smaller ones cut
    // inside it.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{17}, std::size_t{64}}) {
      const Read pieces = readAll(c.bytes, CsvReader::Separator::Comma, piece);
      EXPECT_EQ(pieces.records, whole.records) << where << ", pieces of " << piece;
      EXPECT_EQ(pieces.lines, whole.lines) << where << ", pieces of " << piece;
      EXPECT_EQ(pieces.error, whole.error) << where << ", pieces of " << piece;
    }
  }
}

TEST(CsvReader, QuotedSeparatorsAndDoubledQuotesAmongAddressLines) {
  const Read got = readAll(address + "\n\"Smith, \"\"Ann\"\"\",Hove\n" + address + "\n",
                           CsvReader::Separator::Comma, 0);
  ASSERT_EQ(got.records.size(), 3u);
  EXPECT_EQ(got.records[0], (std::vector<std::string>{"Customer 7", "Flat 7, 7 Mill Lane",
                                                      "District 7", "Town 7", "AB7 7CD"}));
  EXPECT_EQ(got.records[1], (std::vector<std::string>{"Smith, \"Ann\"", "Hove"}));
  // The record after the doubled quotes must come out like the first, so nothing of the quoting
  // may carry over.
  EXPECT_EQ(got.records[2], got.records[0]);
  EXPECT_EQ(got.lines, (std::vector<long>{1, 2, 3}));
}

// Printable ASCII alone lets the check pass a record by its lengths; any
// other byte in a field, a tab among them, must make it look closer.
TEST(CsvReader, ARecordOfPrintableAsciiAloneIsKnownAsOne) {
  // A tab that separates TSV fields is not part of a field and leaves the flag true; the same byte
  // inside quotes, or in CSV, is field text and clears it. DEL (0x7F) is ASCII but not printable.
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
  for (const auto& c : cases) {
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
      std::vector<bool> printable;
      readAll(c.bytes, c.separator, piece, &printable);
      // Comparing with a vector of one element also proves that the input gave exactly one record.
      EXPECT_EQ(printable, std::vector<bool>{c.printable}) << c.what << ", pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace varnello
