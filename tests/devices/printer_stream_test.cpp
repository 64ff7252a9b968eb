/*
 * Checks the bytes and the column count a PrinterStream makes of print() and printLine(), and when
 * it passes them on. The stream follows the column of the print head, breaks lines at the width,
 * turns CR into CR LF and keeps control sequences whole; the result waits in a buffer until a
 * block is full, flush() is called or the job ends. A MemoryPrinterTarget collects the bytes,
 * counts writes and job ends, and can be told to fail after a number of bytes. The table covers
 * the text rules, the single tests blocks, faults and what carries over between jobs.
 */
#include "toolkit/devices/printer_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/devices/printer_test_support.h"
#include "toolkit/core/error.h"
#include "toolkit/testing/memory_printer_target.h"

namespace varnello {
namespace {

std::string letters(int count, char c = 'a') {
  return std::string(static_cast<std::size_t>(count), c);
}

struct Item {
  bool line;  // printLine rather than print
  std::string bytes;
};
// Two short makers, so that the table shows which call a piece goes through: item() for print(),
// line() for printLine(), which adds CR LF.
Item item(std::string bytes) { return {false, std::move(bytes)}; }
Item line(std::string bytes) { return {true, std::move(bytes)}; }

struct StreamCase {
  const char* name;
  std::vector<Item> items;
  std::string expected;
  int column;
};

// These strings stand above streamCases because objects of one file are initialised in order, and
// the table copies them.
const std::string LetterQuality = "\x07\x1b\x78\x01";  // bell, ESC "x", code 1: no column
// The parameter 10 is also the code of LF. A stream that lost track of the sequence would drop
// this byte right after a CR.
const std::string SetUpBytes = "\x1bl\x0a";

// An item stays on one line if it fits: at column 40, 40 more letters make 80 and stay; at 41 they
// would make 81, so CR LF goes out first. Reaching 80 sends CR LF at once, so a line item of 80
// letters adds a second one and leaves an empty line. An LF is dropped only after a CR from the
// caller, not after a break the stream added. If the x in each of 41 font sequences took a column,
// 41 + 40 would pass 80 and break the label line.
const StreamCase streamCases[] = {
    {"a short item goes out as it is", {item("ABC")}, "ABC", 3},
    {"a line item ends with CR LF once", {line("ABC")}, "ABC\r\n", 0},
    {"a CR is followed by LF", {item("A\rB")}, "A\r\nB", 1},
    {"an LF right after a CR is dropped", {item("A\r\nB")}, "A\r\nB", 1},
    {"an LF right after a CR is dropped across items", {item("A\r"), item("\nB")}, "A\r\nB", 1},
    {"an empty item between CR and LF changes nothing",
     {item("A\r"), item(""), item("\n")},
     "A\r\n",
     0},
    {"an LF not after a CR goes out and takes no column", {item("A\nB")}, "A\nB", 2},
    {"two LFs after a CR: only the first is dropped", {item("\r\n\n")}, "\r\n\n", 0},
    {"a line reaching 80 columns gets CR LF", {item(letters(80))}, letters(80) + "\r\n", 0},
    {"the 81st column starts a new line", {item(letters(81))}, letters(80) + "\r\na", 1},
    {"an item that exactly fills the line fits",
     {item(letters(40)), item(letters(40, 'b'))},
     letters(40) + letters(40, 'b') + "\r\n",
     0},
    {"an item that would not fit starts a new line",
     {item(letters(41)), item(letters(40, 'b'))},
     letters(41) + "\r\n" + letters(40, 'b'),
     40},
    {"an item longer than a line breaks first, then every 80 columns",
     {item("A"), item(letters(100, 'b'))},
     "A\r\n" + letters(80, 'b') + "\r\n" + letters(20, 'b'),
     20},
    {"an item longer than a line on an empty line breaks only at 80",
     {item(letters(100))},
     letters(80) + "\r\n" + letters(20),
     20},
    {"a line item of 80 columns leaves an empty line",
     {line(letters(80))},
     letters(80) + "\r\n\r\n",
     0},
    {"a break the stream adds does not swallow a following LF",
     {item(letters(80)), item("\n")},
     letters(80) + "\r\n\n",
     0},
    {"control codes and sequences take no column",
     {item("\x1b"
           "E" +
           letters(79) + "\x07\x0e\x7f")},
     "\x1b"
     "E" +
         letters(79) + "\x07\x0e\x7f\r\n",
     0},
    {"a zero byte takes no column",
     {line(std::string("ab\0cd", 5))},
     std::string("ab\0cd\r\n", 7),
     0},
    {"bytes above 127 take a column",
     {item(letters(79) + "\xe9\xe9")},
     letters(79) + "\xe9\r\n\xe9",
     1},
    {"the fit test counts only the bytes that take a column",
     {item(letters(70)), item("\x07\x07\x07" + letters(10, 'b'))},
     letters(70) + "\x07\x07\x07" + letters(10, 'b') + "\r\n",
     0},
    {"the fit test counts no byte of a sequence",
     {item(letters(70)), item("\x1bx\x01\x1b\x0f" + letters(10, 'b'))},
     letters(70) + "\x1bx\x01\x1b\x0f" + letters(10, 'b') + "\r\n",
     0},
    {"a CR inside an item returns to column 0",
     {item(letters(70)), item("\rxyz")},
     letters(70) + "\r\nxyz",
     3},
    {"the set-up sequence takes no column and its parameter 10 goes out",
     {item(SetUpBytes), line(letters(80))},
     SetUpBytes + letters(80) + "\r\n\r\n",
     0},
    {"30 font sequences take no column: a 40-byte line goes out as it is",
     {item(times(30, LetterQuality)), line(letters(40))},
     times(30, LetterQuality) + letters(40) + "\r\n",
     0},
    {"41 font sequences leave a 40-byte line on its line",
     {item(times(41, LetterQuality)), line(letters(40))},
     times(41, LetterQuality) + letters(40) + "\r\n",
     0},
    {"font sequences alone never get a line end",
     {item(times(81, LetterQuality))},
     times(81, LetterQuality),
     0},
    {"a sequence at column 79 is not cut",
     {item(letters(79)), item("\x1bx\x01")},
     letters(79) + "\x1bx\x01",
     79},
    {"the set-up sequence at column 79 is not cut, and the label line starts a new line",
     {item(letters(79)), item(SetUpBytes), line(letters(40))},
     letters(79) + SetUpBytes + "\r\n" + letters(40) + "\r\n",
     0},
    {"a parameter 13 is no line end",
     {item("\x1bl\x0d"), line("A")},
     "\x1bl\x0d"
     "A\r\n",
     0},
    {"a parameter 10 right after a CR goes out",
     {item("A\r"), item(SetUpBytes)},
     "A\r\n" + SetUpBytes,
     0},
    {"a sequence split over items is still one sequence",
     {item("\x1b"), item("x"), item("\x01"), item(letters(80))},
     "\x1bx\x01" + letters(80) + "\r\n",
     0},
    {"ESC C NUL n takes two parameters",
     {item(std::string("\x1b"
                       "C\0\x0b",
                       4)),
      line("A")},
     std::string("\x1b"
                 "C\0\x0b"
                 "A\r\n",
                 7),
     0},
    {"ESC ESC: the second ESC starts the sequence",
     {item("\x1b\x1bx\x01" + letters(80))},
     "\x1b\x1bx\x01" + letters(80) + "\r\n",
     0},
    {"after a sequence that takes no parameter the next letter takes a column",
     {item("\x1b"
           "E" +
           letters(80))},
     "\x1b"
     "E" +
         letters(80) + "\r\n",
     0},
};

class StreamRules : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamRules, SendsExactlyTheseBytes) {
  const StreamCase& c = GetParam();
  MemoryPrinterTarget target;
  PrinterStream stream(&target);
  // Gathers the calls as text for the failure message, with print() and printLine() told apart.
  std::string input;
  for (const Item& i : c.items) {
    if (i.line) {
      stream.printLine(i.bytes);
      input += "line[" + shown(i.bytes) + "] ";
    } else {
      stream.print(i.bytes);
      input += "item[" + shown(i.bytes) + "] ";
    }
  }
  stream.endJob();
  EXPECT_EQ(shown(target.text()), shown(c.expected)) << c.name << "\n  input: " << input;
  EXPECT_EQ(stream.column(), c.column) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, StreamRules, testing::ValuesIn(streamCases));

TEST(PrinterStream, HandsBytesOverInLargeBlocksAndOnFlush) {
  MemoryPrinterTarget target;
  PrinterStream stream(&target);
  stream.printLine(letters(40));
  EXPECT_EQ(target.writes(), 0);
  stream.flush();
  EXPECT_EQ(target.writes(), 1);
  EXPECT_EQ(target.text(), letters(40) + "\r\n");

  // A line is 42 bytes, 40 letters and CR LF. One line more than BlockSize / 42 passes the block
  // size by at most 42 bytes, so exactly one block goes out in the loop and the rest waits for
  // endJob(). The block is cut at its size, not at a line end.
  const std::size_t lines = PrinterStream::BlockSize / 42 + 1;
  for (std::size_t i = 0; i < lines; ++i) stream.printLine(letters(40));
  EXPECT_EQ(target.writes(), 2);
  EXPECT_EQ(target.bytes().size(), 42 + PrinterStream::BlockSize);
  stream.endJob();
  EXPECT_EQ(target.writes(), 3);
  EXPECT_EQ(target.bytes().size(), 42 * (lines + 1));
  EXPECT_EQ(target.jobsEnded(), 1);
}

TEST(PrinterStream, WithoutAPortEveryPrintFailsWith68) {
  PrinterStream stream(nullptr);
  for (bool asLine : {false, true}) {
    try {
      asLine ? stream.printLine("A") : stream.print("A");
      ADD_FAILURE() << "no error, line " << asLine;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::DeviceUnavailable);
    }
  }
  // With no port there is nothing to send, so finishing or dropping a job stays quiet; only
  // printing reports the missing port.
  EXPECT_NO_THROW(stream.flush());
  EXPECT_NO_THROW(stream.endJob());
  stream.abortJob();
}

TEST(PrinterStream, AfterAFaultNothingMoreReachesTheTarget) {
  MemoryPrinterTarget target;
  // The target takes 100000 of the 420000 bytes the loop would send. 2380 lines of 42 bytes make
  // 99960, so the cut falls after the 40 letters of the next line, before its CR LF.
  target.failAfter(100000, err::OutOfPaper);
  PrinterStream stream(&target);
  std::string sent;
  int number = 0;
  try {
    for (int i = 0; i < 10000; ++i) {
      stream.printLine(letters(40));
      sent += letters(40) + "\r\n";
    }
  } catch (const Error& e) {
    number = e.number();
  }
  EXPECT_EQ(number, err::OutOfPaper);
  EXPECT_EQ(target.text(), sent.substr(0, 100000));
  EXPECT_EQ(target.jobsAborted(), 1);
  // The stream has already aborted the job itself. flush() and endJob() must not reach the target
  // now, or the rest of the failed block would be printed after the gap.
  const int writes = target.writes();
  stream.flush();
  stream.endJob();
  EXPECT_EQ(target.writes(), writes);
  EXPECT_EQ(target.bytes().size(), 100000u);

  // The next command starts a new job.
  target.clearFault();
  stream.printLine("B");
  stream.endJob();
  // The three bytes are B and CR LF, so nothing left from the failed job goes out ahead of them.
  // One job ended in all: the endJob() after the fault did not count.
  EXPECT_EQ(target.bytes().size(), 100000u + 3);
  EXPECT_EQ(target.jobsEnded(), 1);
}

TEST(PrinterStream, AFaultAtTheEndOfAJobAbortsIt) {
  MemoryPrinterTarget target;
  // The four letters stay in the buffer until endJob(), so the fault strikes there. Two of them
  // get out, and the job counts as aborted, not as ended.
  target.failAfter(2, err::DeviceFault);
  PrinterStream stream(&target);
  stream.print("ABCD");
  try {
    stream.endJob();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::DeviceFault);
  }
  EXPECT_EQ(target.text(), "AB");
  EXPECT_EQ(target.jobsAborted(), 1);
  EXPECT_EQ(target.jobsEnded(), 0);
}

TEST(PrinterStream, AbortDropsWhatIsBuffered) {
  MemoryPrinterTarget target;
  PrinterStream stream(&target);
  stream.print("ABC");
  stream.abortJob();
  // Had abortJob() left the letters in the buffer, this call would send them.
  stream.endJob();
  EXPECT_EQ(target.text(), "");
}

// The printer's head stays where it is between commands, and so does the count.
TEST(PrinterStream, TheColumnCarriesOverFromOneJobToTheNext) {
  MemoryPrinterTarget target;
  PrinterStream stream(&target);
  for (int press = 0; press < 50; ++press) {
    stream.print("\x07");
    stream.print("\x1bx\x01");
    stream.print("*");
    stream.endJob();
  }
  // Each press printed one star, and its bell and sequence took no column, so the count stands at
  // 50. The 40 letters would bring it to 90, past 80, so CR LF goes out before them. A count reset
  // at the end of a job would miss that break.
  stream.print(SetUpBytes);
  stream.printLine(letters(40));
  stream.endJob();
  EXPECT_EQ(target.text(),
            times(50, LetterQuality + "*") + SetUpBytes + "\r\n" + letters(40) + "\r\n");
  EXPECT_EQ(target.jobsEnded(), 51);
}

// So does a sequence left unfinished at the end of a job.
TEST(PrinterStream, ASequenceCarriesOverFromOneJobToTheNext) {
  MemoryPrinterTarget target;
  PrinterStream stream(&target);
  // The job ends between ESC l and its parameter. If that state were lost, the 13 sent next would
  // be taken for a CR and get an LF behind it.
  stream.print("\x1bl");
  stream.endJob();
  EXPECT_TRUE(stream.inSequence());
  stream.print("\x0d");
  stream.printLine(letters(80));
  stream.endJob();
  EXPECT_FALSE(stream.inSequence());
  EXPECT_EQ(target.text(), "\x1bl\x0d" + letters(80) + "\r\n\r\n");
}

}  // namespace
}  // namespace varnello

namespace varnello {
namespace {

TEST(PrinterStream, AWideCarriageEndsLinesAtItsOwnWidth) {
  struct Case {
    const char* name;
    int width;
    std::vector<std::string> items;  // each sent as a line
    std::string expected;
  };
  const std::string hundred(100, 'a');
  const std::string seventy(70, 'b');
  const std::vector<Case> cases = {
      {"80 columns break a line of 100", 80, {hundred},
       std::string(80, 'a') + "\r\n" + std::string(20, 'a') + "\r\n"},
      {"136 columns take it whole", 136, {hundred}, hundred + "\r\n"},
      {"a line reaching 136 ends there", 136, {std::string(136, 'c')}, std::string(136, 'c') + "\r\n\r\n"},
      {"an item that does not fit the rest of a wide line starts a new one", 136,
       {seventy + "\x1bM", seventy}, seventy + "\x1bM\r\n" + seventy + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPrinterTarget target;
    PrinterStream stream(&target);
    stream.setWidth(c.width);
    // All items but the last go through print(): with a line end after the first, the second would
    // start at column 0 and fit. As it is, 70 + 70 makes 140, past 136, so the second moves to a
    // new line; the ESC M between them adds no column.
    for (std::size_t i = 0; i + 1 < c.items.size(); ++i) stream.print(c.items[i]);
    stream.printLine(c.items.back());
    stream.flush();
    EXPECT_EQ(target.text(), c.expected);
  }
}

}  // namespace
}  // namespace varnello
