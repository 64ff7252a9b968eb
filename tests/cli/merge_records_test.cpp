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
  MergeRecords::Reporter reporter() {
    return [this](const std::string& line) { report.push_back(line); };
  }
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

TEST_F(MergeRecordsTest, LabelsComeInOrderFromTheFirstAskedFor) {
  put("a.tsv", "id\tname\tcity\n1\tAnn\tHove\n2\tBob\tWhitby\n3\tCara\tYork\n");
  MergeInput input("a.tsv");
  MergeFormat format;
  format.records.kind = RecordFormat::Kind::Tsv;
  format.header = true;
  format.fields = FieldSelection::parse("city,name");
  MergeRecords records(input, format);
  ASSERT_EQ(records.check(reporter()).errors, 0);
  EXPECT_EQ(labels(records, 1),
            (std::vector<std::string>{"1:Hove|Ann|", "2:Whitby|Bob|", "3:York|Cara|"}));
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
  format.truncate = true;
  MergeRecords records(input, format);
  const MergeRecords::Checked checked = records.check(reporter());
  EXPECT_EQ(checked.records, 3000);
  EXPECT_EQ(checked.errors, 0);
  EXPECT_EQ(labels(records, 1), expected);
}

}  // namespace
}  // namespace varnello
