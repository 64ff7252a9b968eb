/*
 * Checks the bytes that label jobs send, with no real printer. Jobs are filled by jobOf and
 * printed by a LabelPrinter through a PrinterStream into a MemoryPrinterTarget, which keeps the
 * text and counts the jobs ended or aborted. Single labels are compared with lines built by wire,
 * a merge started part-way with its own full print. The last two tests cover a printer fault and
 * the progress text.
 */
#include "printing/print_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "printing/label_printer.h"
#include "storage/label_buffer.h"
#include "tests/devices/printer_test_support.h"
#include "toolkit/core/error.h"
#include "toolkit/devices/printer_stream.h"
#include "toolkit/testing/memory_printer_target.h"

namespace varnello {
namespace {

// Written out here, not taken from LabelPrinter, so that a change to the sequence there makes
// these tests fail.
const std::string SetUpBytes =
    "\x1b"
    "l\n";
const std::string Crlf = "\r\n";

// A label line as it goes out: the text filled out to 40 bytes, then CR LF.
std::string wire(std::string text) {
  // resize also cuts: a text over 40 bytes would lose its end here without notice.
  text.resize(40, ' ');
  return text + Crlf;
}

PrintJob jobOf(LabelType type, const std::vector<std::string>& lines) {
  PrintJob job;
  job.type = type;
  for (std::size_t i = 0; i < lines.size(); ++i)
    storeLine(job.label, static_cast<int>(i) + 1, lines[i]);
  return job;
}

// Printing needs no window: a job, a stream, and the bytes come out.
TEST(PrintJobTest, AJobPrintsWithoutAWindow) {
  struct Case {
    const char* name;
    LabelType type;
    bool upperCase;
    bool noPunctuation;
    std::int16_t skipBefore, skipAfter, copies;
    std::string expected;
  };
  const std::vector<std::string> label = {"St. Ann's", "b", "c", "d", "e",
                                          "To: f",     "g", "h", "i", "j"};
  const std::string from = wire("St. Ann's") + wire("b") + wire("c") + wire("d") + wire("e");
  const std::string to = wire("To: f") + wire("g") + wire("h") + wire("i") + wire("j");
  // A skip of n gives n + 1 lines of one space, so skips of 1 and 0 give two lines and one; a
  // negative skip gives none. Blanked punctuation goes out as NUL bytes, hence the lengths 9 and
  // 5, without which the strings would end at their first NUL.
  const Case cases[] = {
      {"standard, two copies", LabelType::Standard, false, false, 0, 0, 2,
       SetUpBytes + from + Crlf + from + Crlf},
      {"standard, both options", LabelType::Standard, true, true, 0, 0, 1,
       SetUpBytes + wire(std::string("ST\0 ANN\0S", 9)) + wire("B") + wire("C") + wire("D") +
           wire("E") + Crlf},
      {"two-part, skips 1 and 0", LabelType::TwoPart, false, false, 1, 0, 1,
       SetUpBytes + from + times(2, " \r\n") + to + times(1, " \r\n")},
      {"two-part, negative skips", LabelType::TwoPart, false, true, -1, -5, 1,
       SetUpBytes + wire(std::string("St\0 Ann\0s", 9)) + wire("b") + wire("c") + wire("d") +
           wire("e") + wire(std::string("To\0 f", 5)) + wire("g") + wire("h") + wire("i") +
           wire("j")},
      {"no copies", LabelType::TwoPart, false, false, 3, 3, 0, SetUpBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintJob job = jobOf(c.type, label);
    job.upperCase = c.upperCase;
    job.noPunctuation = c.noPunctuation;
    job.SkipBefore = c.skipBefore;
    job.SkipAfter = c.skipAfter;
    job.copies = c.copies;
    // Kept to show that upper case and blanked punctuation change what is sent, not the caller's
    // label.
    const PrintJob before = job;
    MemoryPrinterTarget target;
    PrinterStream stream{&target};
    LabelPrinter printer{stream};
    printer.print(job);
    EXPECT_EQ(shown(target.text()), shown(c.expected));
    EXPECT_EQ(target.jobsEnded(), 1);
    for (int n = 1; n <= LabelBuffer::LineCount; ++n)
      EXPECT_EQ(job.label.line(n), before.label.line(n)) << "the job is not changed, line " << n;
  }
}

// A merge that goes on inside a record's copies: the first record from the
// copy asked for, the rest whole, and with the copies before it the
// print that was never stopped, for every kind of label and way of printing.
TEST(PrintJobTest, AMergeThatGoesOnAtACopyMakesTheRestOfTheWholePrint) {
  struct Case {
    const char* name;
    LabelType type;
    bool noPunctuation;
    std::int16_t skipBefore;
  };
  const Case cases[] = {
      {"standard", LabelType::Standard, false, 0},
      {"standard, no punctuation", LabelType::Standard, true, 0},
      {"two-part", LabelType::TwoPart, false, 3},
      {"two-part, many blank lines", LabelType::TwoPart, false, 900},
      {"two-part, no punctuation", LabelType::TwoPart, true, 3},
  };
  // Each record is 200 bytes, five lines of 40 with no line ends: 9 + 31, 12 + 28, and 120 spaces
  // for three empty lines.
  const std::vector<std::string> records = {
      std::string("Ann Smith").append(31, ' ') + std::string("12 Mill Lane").append(28, ' ') +
          std::string(120, ' '),
      std::string("Bob Jones").append(31, ' ') + std::string("3, Quay Road").append(28, ' ') +
          std::string(120, ' ')};
  const auto printed = [&](const PrintJob& job) {
    MemoryPrinterTarget target;
    PrinterStream stream{&target};
    LabelPrinter printer{stream};
    std::size_t next = 0;
    printer.printRecords(job, [&](std::string_view& lines) {
      if (next == records.size()) return false;
      lines = records[next++];
      return true;
    });
    return target.text();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintJob job = jobOf(c.type, {"From me", "1 Road"});
    job.noPunctuation = c.noPunctuation;
    job.SkipBefore = c.skipBefore;
    job.SkipAfter = 2;
    job.copies = 5;
    const std::string whole = printed(job);
    // Two records in five copies are ten labels of equal length: a standard print is 3 + 10 * 212
    // = 2123 bytes.
    const std::size_t label = (whole.size() - SetUpBytes.size()) / 10;
    for (const int from : {1, 2, 5}) {
      job.firstCopy = static_cast<std::int16_t>(from);
      const std::string rest = printed(job);
      // From copy 5 of a standard label, 3 + 4 * 212 = 851 bytes are kept. The rest brings six
      // labels, 1272 bytes, after a set-up sequence of its own, which is dropped: 2123 again.
      const std::size_t before = SetUpBytes.size() + static_cast<std::size_t>(from - 1) * label;
      EXPECT_EQ(shown(whole.substr(0, before) + rest.substr(SetUpBytes.size())), shown(whole))
          << "from copy " << from;
    }
  }
}

TEST(PrintJobTest, AFaultAbortsTheJobAndIsThrownOnWithItsNumber) {
  MemoryPrinterTarget target;
  // The fault falls inside the first copy: the set-up sequence and two lines are 87 bytes, so 13
  // bytes of the third line still go out.
  target.failAfter(100, err::OutOfPaper);
  PrinterStream stream{&target};
  LabelPrinter printer{stream};
  PrintJob job = jobOf(LabelType::Standard, {"Ann Smith"});
  job.copies = 5;
  EXPECT_EQ(errorNumberOf([&] { printer.print(job); }), err::OutOfPaper);
  EXPECT_EQ(target.bytes().size(), 100u);
  EXPECT_EQ(target.jobsAborted(), 1);
  EXPECT_EQ(target.jobsEnded(), 0);
}

TEST(PrintJobTest, TheProgressLineIsOptionalAndGoneAtTheEnd) {
  MemoryPrinterTarget target;
  PrinterStream stream{&target};
  // A clock that moves on 300 ms at each reading, so time passes for the printer without the test
  // waiting.
  std::chrono::steady_clock::time_point now{};
  std::vector<std::optional<std::string>> shownTexts;
  LabelPrinter printer{stream,
                       [&](const std::optional<std::string>& text) { shownTexts.push_back(text); },
                       [&] { return now += std::chrono::milliseconds(300); }};
  PrintJob job = jobOf(LabelType::TwoPart, {"Ann Smith"});
  job.copies = 3;
  printer.print(job);
  // The number of texts is left open; only the first and the last, the line taken away, are fixed.
  // front and back need a list that is not empty.
  ASSERT_GE(shownTexts.size(), 2u);
  EXPECT_EQ(shownTexts.front(), std::optional<std::string>("Printing copy 1 of 3"));
  EXPECT_EQ(shownTexts.back(), std::nullopt);
}

}  // namespace
}  // namespace varnello
