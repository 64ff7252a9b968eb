/*
 * Checks merge printing by comparing bytes: one job that prints several records must send the
 * set-up sequence followed by what separate prints of the same labels send once their own set-up
 * bytes are cut off. withLines builds the label a record should give, alone prints it to a fresh
 * in-memory target, and merged and mergedLines feed the same records through the two callback
 * forms of LabelPrinter. The expected bytes come from the printer itself, so these comparisons
 * prove that the paths agree, while the labelBytes test pins sizes to fixed numbers.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "printing/label_printer.h"
#include "printing/print_job.h"
#include "storage/label_buffer.h"
#include "tests/devices/printer_test_support.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/testing/memory_printer_target.h"

namespace varnello {
namespace {

const std::string SetUpBytes(LabelPrinter::SetUpSequence);

// What print(job) sends for `job` alone.
std::string alone(const PrintJob& job) {
  MemoryPrinterTarget target;
  // The stream holds a pointer to the target, so the target is declared first and outlives it.
  PrinterStream stream{&target};
  LabelPrinter{stream}.print(job);
  // The text is read while the stream still exists, so print itself must have delivered the bytes
  // by now.
  return target.text();
}

// A merge: `job`'s label with lines `first`.. set from each record in turn.
std::string merged(const PrintJob& job, const std::vector<std::vector<std::string>>& records,
                   int first, MemoryPrinterTarget& target) {
  PrinterStream stream{&target};
  std::size_t next = 0;
  LabelPrinter{stream}.print(job, [&](LabelBuffer& label) {
    // Returning false ends the merge; with no records this happens on the first call.
    if (next == records.size()) return false;
    const auto& record = records[next++];
    for (std::size_t i = 0; i < record.size(); ++i)
      storeLine(label, first + static_cast<int>(i), record[i]);
    return true;
  });
  return target.text();
}

// The same merge with the records handed over as their five lines,
// `perCall` records at a time.
std::string mergedLines(const PrintJob& job, const std::vector<std::vector<std::string>>& records,
                        MemoryPrinterTarget& target, std::size_t perCall = 1) {
  PrinterStream stream{&target};
  std::size_t next = 0;
  // Kept outside the callback because `given` is only a view into it: the bytes must still be
  // there after the callback returns, and they are replaced on the next call.
  std::string lines;
  LabelPrinter{stream}.printRecords(job, [&](std::string_view& given) {
    if (next == records.size()) return false;
    lines.clear();
    for (std::size_t n = 0; n < perCall && next < records.size(); ++n) {
      const auto& record = records[next++];
      // A record is a block of exactly five space-padded lines, so line i starts at i *
      // LineLength. The replace below overwrites as many characters as it inserts, which keeps the
      // block's length as long as a record has at most five lines and none is longer than
      // LineLength.
      std::string five(5 * LabelBuffer::LineLength, ' ');
      for (std::size_t i = 0; i < record.size(); ++i)
        five.replace(i * LabelBuffer::LineLength, record[i].size(), record[i]);
      lines += five;
    }
    given = lines;
    return true;
  });
  return target.text();
}

// Takes the job by value, so the caller's job stays as it was and can be reused for the next
// record. Lines outside the given range keep what the job had.
PrintJob withLines(PrintJob job, int first, const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    storeLine(job.label, first + static_cast<int>(i), lines[i]);
  return job;
}

// The records differ in length and include blank lines before a filled one. The literal with \xA4
// is split because the c after it is a hex digit and would otherwise be read as part of the
// escape.
const std::vector<std::vector<std::string>> Records = {
    {"Ann Smith", "12 Mill Lane", "Hove", "East Sussex", "BN3 1AA"},
    {"Bob Jones", "Flat 4, 3 Quay Road", "Whitby"},
    {"c\xA4"
     "cile's",
     "", "", "", "last"},
};

// A merge sends the set-up sequence once, then each record's label exactly as
// a print of that label alone sends it after its own set-up sequence.
TEST(MergePrintTest, IsTheSetUpSequenceThenEachRecordsLabelAsItPrintsAlone) {
  struct Case {
    const char* name;
    LabelType type;
    bool upperCase, noPunctuation;
    std::int16_t skipBefore, skipAfter, copies;
  };
  const Case cases[] = {
      {"standard", LabelType::Standard, false, false, 3, 3, 1},
      {"standard, copies and both options", LabelType::Standard, true, true, 3, 3, 70},
      {"two-part, default skips", LabelType::TwoPart, false, false, 3, 3, 1},
      {"two-part, copies, options, odd skips", LabelType::TwoPart, true, true, 0, 600, 3},
      {"two-part, negative skips", LabelType::TwoPart, false, false, -1, -7, 2},
      {"two-part, upper case, long runs", LabelType::TwoPart, true, false, 511, 512, 2},
      {"two-part, no copies", LabelType::TwoPart, false, false, 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintJob job;
    job.type = c.type;
    job.upperCase = c.upperCase;
    job.noPunctuation = c.noPunctuation;
    job.SkipBefore = c.skipBefore;
    job.SkipAfter = c.skipAfter;
    job.copies = c.copies;
    const int first = c.type == LabelType::TwoPart ? 6 : 1;
    if (c.type == LabelType::TwoPart) job = withLines(job, 1, {"Sender Ltd.", "1 High St."});
    MemoryPrinterTarget target;
    const std::string merge = merged(job, Records, first, target);
    std::string expected = SetUpBytes;
    for (const auto& record : Records) {
      const std::string one = alone(withLines(job, first, record));
      // Stops the test here if the prefix is missing, since the size subtraction and the substr
      // below rely on it.
      ASSERT_EQ(one.substr(0, SetUpBytes.size()), SetUpBytes);
      // With 0 copies this expects nothing after the set-up sequence, and the merge is then the
      // set-up sequence alone.
      EXPECT_EQ(one.size() - SetUpBytes.size(), c.copies * LabelPrinter::labelBytes(job));
      expected += one.substr(SetUpBytes.size());
    }
    EXPECT_EQ(shown(merge), shown(expected));
    EXPECT_EQ(target.jobsEnded(), 1);
    // With three records, 2 at a time gives a full call and then a call with one record left over.
    for (const std::size_t perCall : {std::size_t{1}, std::size_t{2}, Records.size()}) {
      SCOPED_TRACE(std::to_string(perCall) + " records at a time");
      MemoryPrinterTarget linesTarget;
      EXPECT_EQ(shown(mergedLines(job, Records, linesTarget, perCall)), shown(expected));
      EXPECT_EQ(linesTarget.jobsEnded(), 1);
    }
  }
}

// A From part the stream cannot take as it stands (control codes, a line
// that runs past the page) goes out as a print of that label alone sends it,
// and so do records whose lines hold control codes.
TEST(MergePrintTest, RecordsHandedOverAsLinesPrintAsTheirLabelsAloneAlsoWithControlCodes) {
  const std::vector<std::vector<std::string>> records = {
      {"plain", "lines"}, {"a\x07" "bell", "and \x1b" "E bold"}, {"plain again"}};
  const std::vector<std::vector<std::string>> senders = {
      {"Sender Ltd.", "1 High St."}, {"\x1b" "4Italic Ltd.", "tab\there"}, {std::string(40, 'W')}};
  for (const auto& sender : senders) {
    for (const bool noPunctuation : {false, true}) {
      SCOPED_TRACE(sender[0] + (noPunctuation ? ", no punctuation" : ""));
      PrintJob job = withLines(PrintJob{}, 1, sender);
      job.type = LabelType::TwoPart;
      job.noPunctuation = noPunctuation;
      job.copies = 2;
      std::string expected = SetUpBytes;
      for (const auto& record : records)
        expected += alone(withLines(job, 6, record)).substr(SetUpBytes.size());
      for (const std::size_t perCall : {std::size_t{1}, records.size()}) {
        MemoryPrinterTarget target;
        EXPECT_EQ(shown(mergedLines(job, records, target, perCall)), shown(expected));
      }
    }
  }
}

// The From part made once serves only while the labels keep it.
TEST(MergePrintTest, ATwoPartMergeWhoseRecordsChangeTheFromPartPrintsEachLabelsOwn) {
  for (const bool upperCase : {false, true}) {
    SCOPED_TRACE(upperCase ? "upper case" : "as written");
    PrintJob job = withLines(PrintJob{}, 6, {"To Ltd."});
    job.type = LabelType::TwoPart;
    job.upperCase = upperCase;
    // The repeated sender may reuse the From part, the next must replace it, and the last shares
    // only its first line with the earlier ones, so comparing that line alone would not be enough.
    const std::vector<std::vector<std::string>> senders = {
        {"Ann Smith", "12 Mill Lane"}, {"Ann Smith", "12 Mill Lane"}, {"Bob"}, {"Ann Smith"}};
    MemoryPrinterTarget target;
    const std::string merge = merged(job, senders, 1, target);
    std::string expected = SetUpBytes;
    for (const auto& sender : senders)
      expected += alone(withLines(job, 1, sender)).substr(SetUpBytes.size());
    EXPECT_EQ(shown(merge), shown(expected));
  }
}

TEST(MergePrintTest, NoRecordsIsTheSetUpSequenceAlone) {
  MemoryPrinterTarget target;
  EXPECT_EQ(shown(merged(PrintJob{}, {}, 1, target)), shown(SetUpBytes));
  EXPECT_EQ(target.jobsEnded(), 1);
}

TEST(MergePrintTest, EachLabelStartsFromTheJobsLabel) {
  PrintJob job = withLines(PrintJob{}, 1, {"kept", "kept"});
  MemoryPrinterTarget target;
  const std::string merge = merged(job, {{"one", "two", "three"}, {"four"}}, 1, target);
  // The second label must read "four", "kept" and then a blank third line; "two" or "three"
  // showing up would mean the first record had leaked into it.
  const std::string second = alone(withLines(job, 1, {"four"})).substr(SetUpBytes.size());
  EXPECT_EQ(shown(merge.substr(merge.size() - second.size())), shown(second));
}

TEST(MergePrintTest, AFailureOfTheNextLabelEndsTheJobAsAFaultDoes) {
  MemoryPrinterTarget target;
  PrinterStream stream{&target};
  int given = 0;
  EXPECT_THROW(LabelPrinter{stream}.print(PrintJob{},
                                          [&](LabelBuffer&) {
                                            // Two labels have been accepted by the time the third
                                            // call throws.
                                            if (++given == 3) throw std::runtime_error("changed");
                                            return true;
                                          }),
               std::runtime_error);
  // Nothing of what was still buffered goes out.
  EXPECT_TRUE(target.bytes().empty());
  EXPECT_EQ(target.jobsEnded(), 0);
  // The stream is still in scope here, so closing the job cannot be left to its destructor.
  EXPECT_FALSE(target.jobOpen());
}

TEST(MergePrintTest, LabelBytesAreThoseOfTheWorkedExamples) {
  PrintJob job;
  EXPECT_EQ(LabelPrinter::labelBytes(job), 212u);
  job.type = LabelType::TwoPart;
  job.SkipBefore = 3;
  job.SkipAfter = 3;
  EXPECT_EQ(LabelPrinter::labelBytes(job), 444u);
  job.SkipBefore = -3;
  job.SkipAfter = 32767;
  // Against the 444 above, which is 420 + 3 * 8, the skip of -3 adds nothing and 32767 counts as
  // 32768, a value that no longer fits in 16 bits.
  EXPECT_EQ(LabelPrinter::labelBytes(job), 420u + 3u * 32768u);
}

}  // namespace
}  // namespace varnello
