/*
 * Feeds files held as byte strings to RecordReader and checks the records, their line numbers, the
 * separator and the message that come out. readAll() is the shared path: it cuts the bytes into
 * pieces, feeds them in order, calls finish() and turns either kind of exception into text. The
 * table runs each CSV and TSV case in several piece sizes, because where the input is cut must not
 * change the result. Separate tests cover a long file and contact cards.
 */
#include "cli/record_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/separator_sniffer.h"

namespace varnello {
namespace {

// The two vectors grow together, so lines[i] is where records[i] starts. Records handed over
// before a fault stay in place beside the error.
struct Read {
  std::vector<std::vector<std::string>> records;
  std::vector<long> lines;
  std::string error;  // "LINE: text" of a syntax fault, or a file's whole message
  char separator = 0;
};

// A piece of 0 means the whole file at once; the step is then the file's size, since a step of 0
// would never end the loop. The last piece may be shorter, as substr stops at the end of the
// bytes.
Read readAll(const RecordFormat& format, const std::string& bytes, std::size_t piece) {
  Read out;
  RecordReader reader(format, "addresses.csv");
  const auto take = [&](const CsvRecord& r) {
    // The fields are copied into strings, so the result does not depend on what the record refers
    // to once the callback returns.
    out.records.emplace_back(r.fields.begin(), r.fields.end());
    out.lines.push_back(r.line);
  };
  try {
    for (std::size_t i = 0; i < bytes.size(); i += piece == 0 ? bytes.size() : piece)
      reader.feed(std::string_view(bytes).substr(i, piece == 0 ? bytes.size() : piece), take);
    // Needed after the last piece: a final record without a line end, such as "x\ty", cannot be
    // known to be complete until the reader is told that nothing follows.
    reader.finish(take);
  } catch (const CsvSyntaxError& e) {
    // The line is put in front because the exception's text does not contain it. A fault of the
    // whole file has no such line and keeps its message as it is.
    out.error = std::to_string(e.line()) + ": " + e.what();
  } catch (const MergeFileError& e) {
    out.error = e.what();
  }
  out.separator = reader.separator();
  return out;
}

// Without a separator the reader has to find one from the content; with one, the content is not
// searched for another reading.
RecordFormat csv(std::optional<char> separator = std::nullopt,
                 std::optional<std::string> encoding = std::nullopt) {
  return {RecordFormat::Kind::Csv, separator, std::move(encoding)};
}
RecordFormat tsv() { return {RecordFormat::Kind::Tsv, std::nullopt, std::nullopt}; }

// For a case with an error the separator is not compared. In a TSV case it stays 0, since none is
// searched for or given.
struct ReaderCase {
  const char* name;
  RecordFormat format;
  std::string bytes;
  std::vector<std::vector<std::string>> records;
  std::string error = "";
  char separator = 0;  // found or given
};

const ReaderCase readerCases[] = {
    {"semicolons are found, commas stay in the street",
     csv(),
     "name;street;city\r\nAnn Smith;12 Mill Lane, Flat 2;Hove\r\nBob Jones;3 Quay Road;Whitby\r\n",
     {{"name", "street", "city"},
      {"Ann Smith", "12 Mill Lane, Flat 2", "Hove"},
      {"Bob Jones", "3 Quay Road", "Whitby"}},
     "",
     ';'},
    {"commas are found, quoted semicolons stay",
     csv(),
     "name,street\n\"Smith; Ann\",\"1 Rue A; B\"\nBob,2 Road\n",
     {{"name", "street"}, {"Smith; Ann", "1 Rue A; B"}, {"Bob", "2 Road"}},
     "",
     ','},
    {"tabs and bars are found", csv(), "a|b|c\nd|e|f\n", {{"a", "b", "c"}, {"d", "e", "f"}}, "", '|'},
    {"a record short of a column does not change the separator",
     csv(),
     "a;b;c\nd;e;f\ng;h\ni;j;k\n",
     {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h"}, {"i", "j", "k"}},
     "",
     ';'},
    {"one column is read as it stands", csv(), "Ann\nBob\n", {{"Ann"}, {"Bob"}}, "", ','},
    {"a file of one character is a record", csv(), "A", {{"A"}}, "", ','},
    {"... also as TSV", tsv(), "A", {{"A"}}},
    {"a file that splits the same under , and ; is refused with both readings",
     csv(),
     "Ann Smith;12 Mill Lane, Flat 2;Hove\nBob;3 Quay Road, Rear;Whitby\n",
     {},
     "addresses.csv reads two ways: line 1 is 2 fields with ',' (Ann Smith;12 Mill Lane |  Flat "
     "2;Hove) and 3 fields with ';' (Ann Smith | 12 Mill Lane, Flat 2 | Hove); say which with "
     "--delimiter"},
    {"a record the separator leaves whole while another splits it is refused",
     csv(),
     "a;b;c\nd;e;f\ng;h;i\nj,k\n",
     {},
     "addresses.csv reads two ways: line 4 is 1 field with ';' (j,k) and 2 fields with ',' (j | "
     "k); say which with --delimiter"},
    {"--delimiter decides", csv(';'),
     "Ann Smith;12 Mill Lane, Flat 2;Hove\nBob;3 Quay Road, Rear;Whitby\n",
     {{"Ann Smith", "12 Mill Lane, Flat 2", "Hove"}, {"Bob", "3 Quay Road, Rear", "Whitby"}}, "",
     ';'},
    {"Windows-1252 with its encoding given", csv(std::nullopt, "cp1252"),
     "\"name\";\"city\"\r\n\"Ren\xE9\";\"K\xF6ln\"\r\n",
     {{"name", "city"}, {"Ren\xC3\xA9", "K\xC3\xB6ln"}}, "", ';'},
    {"Windows-1252 without it is refused for the file", csv(), "name;city\nRen\xE9;K\xF6ln\n", {},
     "addresses.csv is not UTF-8; it looks like Windows-1252: use --encoding cp1252"},
    {"UTF-16 with its mark, tab-separated (a spreadsheet's Unicode text)", csv(),
     std::string("\xFF\xFE" "a\0\t\0b\0\n\0c\0\t\0d\0\n\0", 18), {{"a", "b"}, {"c", "d"}}, "",
     '\t'},
    {"TSV keeps quotes as they are", tsv(), "title\tsize\n12\" Vinyl\t\"big\"\r\n\nx\ty",
     {{"title", "size"}, {"12\" Vinyl", "\"big\""}, {"x", "y"}}},
    {"a quoting fault keeps its line", csv(','), "a,b\nc\"d,e\n", {{"a", "b"}},
     "2: a quote out of place (a field that holds a quote must be enclosed in quotes, and each "
     "quote in it doubled)",
     ','},
};

TEST(RecordReaderTest, ReadsEachKindOfFileAsItIsWritten) {
  for (const ReaderCase& c : readerCases) {
    // Pieces of 1 and 3 bytes cut through line ends, quoted fields and two-byte characters, so the
    // reader has to carry its state from one feed to the next.
    for (const std::size_t piece : {0, 1, 3, 64}) {
      const Read got = readAll(c.format, c.bytes, piece);
      EXPECT_EQ(got.error, c.error) << c.name << " in pieces of " << piece;
      EXPECT_EQ(got.records, c.records) << c.name << " in pieces of " << piece;
      if (c.error.empty()) {
        EXPECT_EQ(got.separator, c.separator) << c.name << " in pieces of " << piece;
      }
    }
  }
}

TEST(RecordReaderTest, TheSeparatorIsFoundFromTheFirstRecordsOfALongFile) {
  std::string bytes = "name;street;city\n";
  // The semicolon gives 3 fields on every line, the header too. The comma gives 1 field in the
  // header and 2 in each row, so it is no steady second reading.
  for (int i = 0; i < 5000; ++i) bytes += "Ann " + std::to_string(i) + ";1 Rue A, B;Paris\n";
  const Read got = readAll(csv(), bytes, 4096);
  EXPECT_EQ(got.error, "");
  ASSERT_EQ(got.records.size(), 5001u);
  EXPECT_EQ(got.records[4321], (std::vector<std::string>{"Ann 4320", "1 Rue A, B", "Paris"}));
  EXPECT_EQ(got.lines[4321], 4322);
  EXPECT_EQ(got.separator, ';');
}

TEST(RecordReaderTest, ContactCardsAreRecordsAfterTheirColumnNames) {
  const RecordFormat cards{RecordFormat::Kind::VCard, std::nullopt, std::nullopt};
  const Read got = readAll(cards,
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nORG:Acme\r\n"
                           "ADR:;;1 Main St;Hove;;BN3;UK\r\nEND:VCARD\r\n",
                           5);
  EXPECT_EQ(got.error, "");
  ASSERT_EQ(got.records.size(), 2u);
  // The first record is not in the file: the reader supplies it so that columns of cards can be
  // picked by name like those of a CSV file with a header.
  EXPECT_EQ(got.records[0], (std::vector<std::string>{"name", "org", "street", "locality", "region",
                                                      "code", "country", "address"}));
  // The address column is put together from the parts before it, with locality and code sharing a
  // line. The empty region keeps its own column but leaves no gap in the address.
  EXPECT_EQ(got.records[1], (std::vector<std::string>{"Ann", "Acme", "1 Main St", "Hove", "", "BN3",
                                                      "UK", "1 Main St\nHove BN3\nUK"}));
  // A card's line is that of its BEGIN:VCARD.
  EXPECT_EQ(got.lines[1], 1);
}

// Windows' contacts and some address books write UTF-16 with its mark.
TEST(RecordReaderTest, ContactCardsInUtf16AreReadWhole) {
  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ren\xC3\xA9\r\nEND:VCARD\r\n";
  std::string utf16le;
  // Turns the card into UTF-16LE by hand. An ASCII byte gets a zero byte after it, while the two
  // UTF-8 bytes C3 A9 become the single unit E9 00, so the extra ++i steps over the A9.
  for (std::size_t i = 0; i < card.size(); ++i) {
    if (card[i] == '\xC3') {
      utf16le += std::string("\xE9\0", 2);  // é
      ++i;
      continue;
    }
    utf16le += card[i];
    utf16le += '\0';
  }
  // Three ways to know the encoding: by the mark alone, by the option for bytes without a mark,
  // and by both together.
  for (const auto& [encoding, bytes] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {std::nullopt, "\xFF\xFE" + utf16le}, {"utf-16le", utf16le}, {"UTF-16", "\xFF\xFE" + utf16le}}) {
    const RecordFormat cards{RecordFormat::Kind::VCard, std::nullopt, encoding};
    // Pieces of 3 bytes split the two-byte units.
    const Read got = readAll(cards, bytes, 3);
    EXPECT_EQ(got.error, "") << encoding.value_or("none");
    ASSERT_EQ(got.records.size(), 2u) << encoding.value_or("none");
    EXPECT_EQ(got.records[1][0], "Ren\xC3\xA9") << encoding.value_or("none");
  }
}

}  // namespace
}  // namespace varnello
