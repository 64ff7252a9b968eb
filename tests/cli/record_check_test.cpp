/*
 * Checks how the fields of one merge record become the lines of a label in code page 850, and what
 * is reported on the way. checkRecord takes the fields, a choice of columns and the options, and
 * fills a RecordLabel and a list of problems, some of them only warnings. Its rules are laid out
 * in one table, followed by tests for column names in messages and for a label used again.
 * fitsAsItStands is the quick test beside it, and its yes has to agree with the full check.
 */
#include "cli/record_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnello {
namespace {

// Problems are compared whole and in order. Empty lines mean that the label is not looked at,
// whereas a record with a faulty field still lists the lines it leaves. keepBlankLines comes last
// with a default, so only the cases about it name it.
struct CheckCase {
  const char* name;
  std::vector<std::string> fields;  // UTF-8, as read
  const char* selection;            // --fields, or "" for every column
  bool truncate;
  std::vector<std::string> lines;     // code page 850 bytes
  std::vector<std::string> problems;  // "warning: " before a warning's text
  bool keepBlankLines = false;
};

// The longest line that fits and the shortest that does not. They are defined ahead of the table
// because objects in one source file are initialized in order, and the table copies them.
const std::string Forty(40, 'x');
const std::string FortyOne(41, 'x');

// A refused character ends its line, so "a\tb" leaves "a", yet the whole field still counts
// towards its length. Lengths are counted after conversion: 38 letters and an ellipsis, which
// prints as three dots, make 41, and the cut leaves two dots. With truncate the cut comes first,
// so a euro sign in place 41 is never reported, while one in place 1 is. "\x1b" and "E" are
// separate literals because E is a hex digit and would join the escape.
const CheckCase checkCases[] = {
    {"five plain fields are five lines",
     {"Ann", "12 Mill Lane", "Hove", "East Sussex", "BN3 1AA"},
     "",
     false,
     {"Ann", "12 Mill Lane", "Hove", "East Sussex", "BN3 1AA"},
     {}},
    {"fewer fields are fewer lines", {"Ann"}, "", false, {"Ann"}, {}},
    {"forty characters fit", {Forty}, "", false, {Forty}, {}},
    {"forty-one characters are refused",
     {"a", FortyOne},
     "",
     false,
     {"a", Forty},
     {"field 2 is 41 characters (at most 40)"}},
    {"characters are counted, not bytes",
     {std::string(20, 'a') + "\xC3\xA9" + std::string(19, 'b')},
     "",
     false,
     {std::string(20, 'a') + "\x82" + std::string(19, 'b')},
     {}},
    {"a sixth field is refused",
     {"1", "2", "3", "4", "5", "6"},
     "",
     false,
     {},
     {"needs 6 lines (at most 5; --fields picks the ones to print)"}},
    {"latin letters become their code page 850 bytes",
     {"M\xC3\xBCller", "\xC3\x85rhus \xC2\xA3"},
     "",
     false,
     {"M\x81ller", "\x8Frhus \x9C"},
     {}},
    {"the euro sign has no byte",
     {"Price", "5 \xE2\x82\xAC"},
     "",
     false,
     {"Price", "5 "},
     {"field 2 holds '\xE2\x82\xAC' (U+20AC), which code page 850 does not have"}},
    {"an address block fills a line for each of its lines",
     {"Ann Smith", "Flat 4\nQuay Road\r\nWhitby\rYO21 1BX"},
     "",
     false,
     {"Ann Smith", "Flat 4", "Quay Road", "Whitby", "YO21 1BX"},
     {}},
    {"a block that makes the record longer than five lines says how many it needs",
     {"Ann Smith", "Flat 4\nQuay Road\nWhitby", "North Yorkshire", "YO21 1BX"},
     "",
     false,
     {},
     {"needs 6 lines (at most 5)"}},
    {"a long line of a block is named by its line",
     {"Flat 4\n" + FortyOne},
     "",
     false,
     {"Flat 4", Forty},
     {"field 1 line 2 is 41 characters (at most 40)"}},
    {"empty fields and blank lines of a block close up",
     {"Ann Smith", "", "12 Mill Lane\n\n   \nHove", " ", "BN3 1AA"},
     "",
     false,
     {"Ann Smith", "12 Mill Lane", "Hove", "BN3 1AA"},
     {}},
    {"a sixth column that is empty leaves five lines",
     {"1", "2", "", "4", "5", "6"},
     "",
     false,
     {"1", "2", "4", "5", "6"},
     {}},
    {"blank lines kept keep each field on its line",
     {"Ann Smith", "", "Hove", "", "BN3 1AA"},
     "",
     false,
     {"Ann Smith", "", "Hove", "", "BN3 1AA"},
     {},
     true},
    {"blank lines kept count against the five",
     {"Ann Smith", "", "12 Mill Lane\n\nHove", "BN3 1AA"},
     "",
     false,
     {},
     {"needs 6 lines (at most 5)"},
     true},
    {"a tab is a control character",
     {"a\tb"},
     "",
     false,
     {"a"},
     {"field 1 holds the control character U+0009"}},
    {"escape would be a printer command",
     {"\x1b"
      "E"},
     "",
     false,
     {""},
     {"field 1 holds the control character U+001B"}},
    {"a PC glyph of a control byte is refused",
     {"\xE2\x98\xBA"},
     "",
     false,
     {""},
     {"field 1 holds '\xE2\x98\xBA' (U+263A), which the printer takes as a control code"}},
    {"bytes that are not UTF-8 are refused",
     {"caf\xE9"},
     "",
     false,
     {"caf"},
     {"field 1 is not valid UTF-8"}},
    {"an overlong form is not UTF-8",
     {"\xC0\xAF"},
     "",
     false,
     {""},
     {"field 1 is not valid UTF-8"}},
    {"every problem of a record is listed",
     {FortyOne + "\xE2\x82\xAC", "ok", "a\nb\tc"},
     "",
     false,
     {Forty, "ok", "a", "b"},
     {"field 1 holds '\xE2\x82\xAC' (U+20AC), which code page 850 does not have",
      "field 1 is 42 characters (at most 40)",
      "field 3 line 2 holds the control character U+0009"}},
    {"truncate cuts a long field with a warning",
     {FortyOne},
     "",
     true,
     {Forty},
     {"warning: field 1 is 41 characters, cut to 40"}},
    {"truncate does not check what it cuts off",
     {Forty + "\xE2\x82\xAC"},
     "",
     true,
     {Forty},
     {"warning: field 1 is 41 characters, cut to 40"}},
    {"truncate still refuses what it keeps",
     {"\xE2\x82\xAC" + Forty},
     "",
     true,
     {""},
     {"field 1 holds '\xE2\x82\xAC' (U+20AC), which code page 850 does not have",
      "warning: field 1 is 41 characters, cut to 40"}},
    {"fields picks and orders columns",
     {"id", "Ann", "x", "Hove", "BN3"},
     "2,4,5",
     false,
     {"Ann", "Hove", "BN3"},
     {}},
    {"picked columns may leave out a sixth",
     {"1", "2", "3", "4", "5", "6", "7"},
     "7,1",
     false,
     {"7", "1"},
     {}},
    {"a picked column the record lacks is a blank line and a warning",
     {"a", "b"},
     "1,3,2",
     false,
     {"a", "b"},
     {"warning: no field 3 (the record has 2): a blank line"}},
    {"... which blank lines kept keep",
     {"a", "b"},
     "1,3,2",
     false,
     {"a", "", "b"},
     {"warning: no field 3 (the record has 2): a blank line"},
     true},
    {"an accent typed as a combining mark is the letter with it",
     {"Rene\xCC\x81", "Zu\xCC\x88rich"},
     "",
     false,
     {"Ren\x82", "Z\x81rich"},
     {}},
    {"typographic marks print as their plain forms",
     {"rue de l\xE2\x80\x99\xC3\x89glise", "\xE2\x80\x9CLa Cave\xE2\x80\x9D \xE2\x80\x93 2\xE2\x80\xA6"},
     "",
     false,
     {"rue de l'\x90glise", "\"La Cave\" - 2..."},
     {}},
    {"a plain form counts its characters against the 40",
     {std::string(38, 'a') + "\xE2\x80\xA6"},
     "",
     false,
     {std::string(38, 'a') + ".."},
     {"field 1 is 41 characters (at most 40)"}},
    {"a mark without a plain form is refused with its code",
     {"Acme\xE2\x84\xA2"},
     "",
     false,
     {"Acme"},
     {"field 1 holds '\xE2\x84\xA2' (U+2122), which code page 850 does not have"}},
    {"only picked columns are checked", {"\xE2\x82\xAC", "ok"}, "2", false, {"ok"}, {}},
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class RecordCheckCases : public testing::TestWithParam<CheckCase> {};

TEST_P(RecordCheckCases, GivesTheLinesAndEveryProblem) {
  const CheckCase& c = GetParam();
  // An empty selection in the table stands for a default FieldSelection, which takes every column,
  // so parse() is not called for it.
  const FieldSelection selection =
      *c.selection == '\0' ? FieldSelection() : FieldSelection::parse(c.selection);
  RecordLabel label;
  std::vector<RecordProblem> problems;
  // The empty braces are the header names: without them a message gives a field by its number
  // alone.
  checkRecord(c.fields, selection, {c.truncate, {}, c.keepBlankLines}, label, problems);
  std::vector<std::string> said;
  // Putting the warning flag into the text lets one comparison cover wording, order and severity.
  // The parentheses matter, since + binds tighter than ?: and a warning would otherwise lose its
  // text.
  for (const RecordProblem& p : problems) said.push_back((p.warning ? "warning: " : "") + p.text);
  EXPECT_EQ(said, c.problems) << c.name;
  if (c.lines.empty()) return;  // a record refused as a whole
  // Stops the test here if the counts differ, because the loop below indexes the label by the
  // expected number of lines.
  ASSERT_EQ(label.lineCount, c.lines.size()) << c.name;
  for (std::size_t i = 0; i < c.lines.size(); ++i)
    EXPECT_EQ(label.lines[i], c.lines[i]) << c.name << ", line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Table, RecordCheckCases, testing::ValuesIn(checkCases));

// The third column's header, "city", follows the field's number in the message, so a reader can
// find the column by either.
TEST(RecordCheck, ReportsNameTheColumnByTheHeader) {
  const std::vector<std::string> header = {"name", "street", "city"};
  RecordLabel label;
  std::vector<RecordProblem> problems;
  checkRecord(std::vector<std::string>{"Ann", "x", std::string(46, 'c')}, FieldSelection(),
              {false, header}, label, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].text, "field 3 (city) is 46 characters (at most 40)");
}

// The second record is shorter both in lines and in text: lineCount must fall from 3 to 1, and "x"
// must replace "long first line" whole. A label that was added to instead of refilled would print
// parts of the record before.
TEST(RecordCheck, ALabelIsRefilledForTheNextRecord) {
  RecordLabel label;
  std::vector<RecordProblem> problems;
  checkRecord(std::vector<std::string>{"long first line", "b", "c"}, FieldSelection(), {}, label,
              problems);
  checkRecord(std::vector<std::string>{"x"}, FieldSelection(), {}, label, problems);
  EXPECT_EQ(label.lineCount, 1u);
  EXPECT_EQ(label.lines[0], "x");
  EXPECT_TRUE(problems.empty());
}

// The quick test of printable records stands for the whole check: a record
// it passes has its fields as its lines and nothing to say.
TEST(RecordCheck, ARecordThatFitsAsItStandsIsItsOwnLabel) {
  struct Case {
    std::vector<std::string_view> fields;
    const char* selection;
    bool keepBlankLines;
    bool fits;
  };
  // The quick test says no wherever the full check would change or report something: a blank line
  // that closes up, a sixth line, a column that is not there. Spaces alone count as blank. For
  // "2,1" on a, "", c the picked field 2 is empty, so the label would shrink to one line. The
  // missing column in "1,3" is refused even with blank lines kept, because it calls for a warning.
  const Case cases[] = {
      {{"Ann", "1 Rd", "Hove"}, "", false, true},
      {{"Ann", "", "Hove"}, "", false, false},  // the empty line closes up
      {{"Ann", "", "Hove"}, "", true, true},
      {{"Ann", "  ", "Hove"}, "", false, false},
      {{"a", "b", "c", "d", "e", "f"}, "", false, false},
      {{"a", "b", "c"}, "3,1", false, true},
      {{"a", "", "c"}, "2,1", false, false},
      {{"a", "b"}, "1,3", true, false},  // a column the record lacks
  };
  for (const Case& c : cases) {
    const FieldSelection selection =
        *c.selection == '\0' ? FieldSelection() : FieldSelection::parse(c.selection);
    EXPECT_EQ(fitsAsItStands(c.fields, selection, c.keepBlankLines), c.fits) << c.fields.size();
    // A no does not mean that the record is bad: Ann, "", Hove still prints as two lines, but only
    // the full check can work them out.
    if (!c.fits) continue;
    RecordLabel label;
    std::vector<RecordProblem> problems;
    checkRecord(c.fields, selection, {false, {}, c.keepBlankLines}, label, problems);
    EXPECT_TRUE(problems.empty());
    // Selected columns count from 0 here, although --fields counts from 1, so "3,1" gives 2 and 0.
    // The fixed 0, 1, 2 holds because each fitting case without a selection has three fields; a
    // new one with another number needs this changed.
    const std::vector<std::size_t> columns =
        selection.everyColumn() ? std::vector<std::size_t>{0, 1, 2} : selection.columns();
    ASSERT_EQ(label.lineCount, columns.size());
    // Each line must equal its field byte for byte, which is what lets a caller use the fields
    // directly after a yes.
    for (std::size_t i = 0; i < columns.size(); ++i)
      EXPECT_EQ(label.lines[i], c.fields[columns[i]]);
  }
}

}  // namespace
}  // namespace varnello
