/*
 * Writes data files into a scratch directory and runs the two readings of MergeRecords over them.
 * check reads the whole input, counts records, errors and warnings, and passes each report line to
 * a callback; startLabels and nextLabel then hand out the labels one by one from a chosen record.
 * The fixture gathers report lines in a vector and turns labels into short strings, so both
 * readings are compared as plain lists. The cases also cover the cap on repeated problems, quoting
 * faults, truncation and very long records.
 */
#include "cli/merge_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/devices/scratch_dir.h"

namespace varnello {
namespace {

class MergeRecordsTest : public ScratchDirTest {
 protected:
  std::vector<std::string> report;
  // The callback holds a pointer to the fixture and appends to report, so it must not outlive the
  // test.
  MergeRecords::Reporter reporter() {
    return [this](const std::string& line) { report.push_back(line); };
  }
  // Gives each label as its number, a colon and its lines, each closed by a bar: "2:Whitby|Bob|".
  // The bar after the last line makes an empty line visible. Each call starts a new reading at
  // record `first`, counted from 1.
  static std::vector<std::string> labels(MergeRecords& records, long first) {
    std::vector<std::string> out;
    records.startLabels(first);
    RecordLabel label;
    long number = 0;
    while (records.nextLabel(label, number)) {
      std::string text = std::to_string(number) + ":";
      for (std::size_t i = 0; i < label.lineCount; ++i) text += label.lines[i] + "|";
      out.push_back(text);
    }
    return out;
  }
};

TEST_F(MergeRecordsTest, CheckCountsRecordsAndReportsEveryProblemByLine) {
  put("a.csv", "name,city\nAnn,Hove\n\"Bo\nb\",x\n" + std::string(41, 'c') + ",\n\"1\n2\n3\n4\n5\",6\n");
  MergeInput input("a.csv");
  MergeFormat format;
  format.header = true;
  MergeRecords records(input, format);
  const MergeRecords::Checked checked = records.check(reporter());
  EXPECT_EQ(checked.records, 4);
  EXPECT_EQ(checked.errors, 2);
  EXPECT_EQ(checked.warnings, 0);
  EXPECT_EQ(report,
            (std::vector<std::string>{"a.csv:5: field 1 (name) is 41 characters (at most 40)",
                                      "a.csv:6: needs 6 lines (at most 5)"}));
}

// Many records with one problem: the first 20 each, then one line for the
// rest of that kind; other kinds keep their own 20.
struct ProblemCapCase {
  const char* name;
  std::string csv;
  // The text of --fields; empty means that no fields are chosen.
  const char* fields;
  std::vector<std::string> report;
};

std::string records(int count, const std::string& record) {
  std::string out;
  for (int i = 0; i < count; ++i) out += record;
  return out;
}

std::vector<std::string> lines(const std::string& text, int first, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back("a.csv:" + std::to_string(first + i) + ": " + text);
  return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const ProblemCapCase problemCapCases[] = {
    {"a mistyped --fields", records(100000, "Ann,Hove,BN3\n"), "1,7",
     lines("warning: no field 7 (the record has 3): a blank line", 1, 20) +
         std::vector<std::string>{
             "a.csv: ... and 99,980 more records like it (warning: no field 7)"}},
    {"twenty are all told", records(20, "Ann,Hove,BN3\n"), "1,7",
     lines("warning: no field 7 (the record has 3): a blank line", 1, 20)},
    {"one more", records(21, "Ann,Hove,BN3\n"), "1,7",
     lines("warning: no field 7 (the record has 3): a blank line", 1, 20) +
         std::vector<std::string>{"a.csv: ... and 1 more record like it (warning: no field 7)"}},
    {"two kinds, each its own twenty",
     records(30, "Ann," + std::string(41, 'x') + "\n") + records(25, "1,2,3,4,5,6\n"), "",
     lines("field 2 is 41 characters (at most 40)", 1, 20) +
         lines("needs 6 lines (at most 5; --fields picks the ones to print)", 31, 20) +
         std::vector<std::string>{
             "a.csv: ... and 10 more records like it (field 2 is too long)",
             "a.csv: ... and 5 more records like it (more than 5 lines)"}},
};

void PrintTo(const ProblemCapCase& c, std::ostream* os) { *os << c.name; }

// The fixture already has testing::Test as a base, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second one.
class ProblemCap : public MergeRecordsTest, public testing::WithParamInterface<ProblemCapCase> {};

TEST_P(ProblemCap, TellsTwentyOfAKindAndCountsTheRest) {
  const ProblemCapCase& c = GetParam();
  put("a.csv", c.csv);
  MergeInput input("a.csv");
  MergeFormat format;
  if (*c.fields != 0) format.fields = FieldSelection::parse(c.fields);
  MergeRecords records(input, format);
  const MergeRecords::Checked checked = records.check(reporter());
  EXPECT_EQ(report, c.report);
  // Every problem still counts.
  long problems = 0;
  // A plain report line stands for one problem, a closing line for the number it names: 20 + 99980
  // = 100000 in the first case.
  for (const std::string& line : c.report) {
    const std::size_t more = line.find("... and ");
    problems += more == std::string::npos
                    ? 1
                    : [&] {
                        std::string n = line.substr(more + 8, line.find(" more") - more - 8);
                        // stol stops at the first character that is no digit and would read
                        // "99,980" as 99.
                        std::erase(n, ',');
                        return std::stol(n);
                      }();
  }
  EXPECT_EQ(checked.errors + checked.warnings, problems);
}

INSTANTIATE_TEST_SUITE_P(Table, ProblemCap, testing::ValuesIn(problemCapCases));

TEST_F(MergeRecordsTest, LabelsComeInOrderFromTheFirstAskedFor) {
  put("a.tsv", "id\tname\tcity\n1\tAnn\tHove\n2\tBob\tWhitby\n3\tCara\tYork\n");
  MergeInput input("a.tsv");
  MergeFormat format;
  format.records.kind = RecordFormat::Kind::Tsv;
  format.header = true;
  // The names are looked up in the header, and their order here is the order of the lines on the
  // label: city first.
  format.fields = FieldSelection::parse("city,name");
  MergeRecords records(input, format);
  ASSERT_EQ(records.check(reporter()).errors, 0);
  EXPECT_EQ(labels(records, 1),
            (std::vector<std::string>{"1:Hove|Ann|", "2:Whitby|Bob|", "3:York|Cara|"}));
  // The same object is read again from another record, so startLabels must set the reading back. A
  // start past the last record gives no labels and no error.
  EXPECT_EQ(labels(records, 3), (std::vector<std::string>{"3:York|Cara|"}));
  EXPECT_TRUE(labels(records, 4).empty());
}

TEST_F(MergeRecordsTest, ManyRecordsAreHandedOutOneAtATime) {
  std::string text;
  for (int i = 1; i <= 50000; ++i)
    text.append("n")
        .append(std::to_string(i))
        .append(",\"s, ")
        .append(std::to_string(i))
        .append("\"\n");
  put("a.csv", text);
  MergeInput input("a.csv");
  MergeRecords records(input, MergeFormat{});
  ASSERT_EQ(records.check(reporter()).records, 50000);
  // Numbers are those of the records in the file, not counted from the start asked for.
  const std::vector<std::string> all = labels(records, 49999);
  EXPECT_EQ(all, (std::vector<std::string>{"49999:n49999|s, 49999|", "50000:n50000|s, 50000|"}));
}

TEST_F(MergeRecordsTest, AQuotingFaultEndsTheCheckAsOneError) {
  put("a.csv", "a\nb\"c\n" + std::string(50, 'x') + "\n");
  MergeInput input("a.csv");
  MergeRecords records(input, MergeFormat{});
  const MergeRecords::Checked checked = records.check(reporter());
  EXPECT_EQ(checked.errors, 1);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].rfind("a.csv:2: a quote out of place", 0), 0u) << report[0];
}

TEST_F(MergeRecordsTest, TruncatedFieldsAreWarnings) {
  put("a.csv", std::string(45, 'x') + "\n");
  MergeInput input("a.csv");
  MergeFormat format;
  format.truncate = true;
  MergeRecords records(input, format);
  const MergeRecords::Checked checked = records.check(reporter());
  EXPECT_EQ(checked.errors, 0);
  EXPECT_EQ(checked.warnings, 1);
  EXPECT_EQ(report,
            (std::vector<std::string>{"a.csv:1: warning: field 1 is 45 characters, cut to 40"}));
  EXPECT_EQ(labels(records, 1), (std::vector<std::string>{"1:" + std::string(40, 'x') + "|"}));
}

// The print reading splits the input a few lines at a time: a record longer
// than that, quoted line breaks and lines cut anywhere still come whole.
TEST_F(MergeRecordsTest, RecordsOfEveryLengthComeWholeAndInOrder) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 1; i <= 3000; ++i) {
    const std::string n = std::to_string(i);
    // Records 500, 1500 and 2500 have a first field of over 70000 characters. Cut to 40, it keeps
    // only the letters and loses the number at its end, so the expected label has none there.
    if (i % 1000 == 500) {
      text += std::string(70000, 'L') + n + ",x\n";
      expected.push_back(n + ":" + std::string(40, 'L') + "|x|");
    } else if (i % 7 == 0) {
      text += "\"q" + n + "\",\"Flat 1, Mill Lane\"\r\n";
      expected.push_back(n + ":q" + n + "|Flat 1, Mill Lane|");
    } else {
      text += "r" + n + "\n";
      expected.push_back(n + ":r" + n + "|");
    }
  }
  put("a.csv", text);
  MergeInput input("a.csv");
  MergeFormat format;
  // Without this the three long records would count as errors and the check below would fail.
  format.truncate = true;
  MergeRecords records(input, format);
  const MergeRecords::Checked checked = records.check(reporter());
  EXPECT_EQ(checked.records, 3000);
  EXPECT_EQ(checked.errors, 0);
  EXPECT_EQ(labels(records, 1), expected);
}

}  // namespace
}  // namespace varnello
