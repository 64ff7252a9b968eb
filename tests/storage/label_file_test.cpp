/*
 * Checks, byte by byte, how a buffer of ten 40-byte label lines is written to a file and read
 * back. put() and get() move raw file bytes around the code under test, storeLine() fills a
 * LabelBuffer, and WriteLabelFile() and ReadLabelFile() are held against expected bytes or lines.
 * A record is 40 bytes plus CR LF, so line n starts at offset 42 * (n - 1). Failures are compared
 * by error number, and one test bounds the memory that a huge line may cost.
 */
#include "storage/label_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/devices/scratch_dir.h"
#include "toolkit/core/error.h"

namespace varnello {
namespace {

using LabelFileTest = ScratchDirTest;

const std::string Blank40(40, ' ');

// Needs at most 40 bytes: for a longer text the unsigned subtraction wraps to a huge count and the
// string constructor throws. "ONE" gets 37 blanks.
std::string pad(const std::string& text) { return text + std::string(40 - text.size(), ' '); }

std::string record(const std::string& text) { return pad(text) + "\r\n"; }

// Lines are numbered from 1. Copying them lets two buffers be compared as whole vectors.
std::vector<std::string> linesOf(const LabelBuffer& buffer) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 10; ++n) lines.push_back(std::string(buffer.line(n)));
  return lines;
}

// Gives nullopt when the action succeeds, so a failure that does not happen shows up as a
// mismatch. Exceptions of other types pass through.
std::optional<int> errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.number();
  }
  return std::nullopt;
}

TEST_F(LabelFileTest, AnAllBlankBufferIsTenRecordsOf420Bytes) {
  LabelBuffer buffer;
  WriteLabelFile(buffer, "BLANK.LBL");
  std::string expected;
  for (int n = 0; n < 10; ++n) expected += Blank40 + "\r\n";
  EXPECT_EQ(get("BLANK.LBL"), expected);
  // 10 * (40 + 2) = 420: the last record ends in CR LF too, and nothing follows it.
  EXPECT_EQ(get("BLANK.LBL").size(), 420u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"BLANK.LBL"}));
}

TEST_F(LabelFileTest, EightCharactersOnLineOneAreFollowedByBlanks) {
  LabelBuffer buffer;
  storeLine(buffer, 1, "JOHN DOE");
  WriteLabelFile(buffer, "A.LBL");
  std::string expected = "JOHN DOE" + std::string(32, ' ') + "\r\n";
  for (int n = 0; n < 9; ++n) expected += Blank40 + "\r\n";
  EXPECT_EQ(get("A.LBL"), expected);
}

TEST_F(LabelFileTest, FiftyCharactersAreStoredWrittenAndReadAsForty) {
  const std::string fifty = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  LabelBuffer buffer;
  storeLine(buffer, 2, fifty);
  WriteLabelFile(buffer, "A.LBL");
  EXPECT_EQ(get("A.LBL").substr(42, 42), fifty.substr(0, 40) + "\r\n");
  LabelBuffer back;
  ReadLabelFile(back, "A.LBL");
  EXPECT_EQ(back.line(2), fifty.substr(0, 40));
}

TEST_F(LabelFileTest, ARoundTripKeepsEveryByteAndTrailingBlanks) {
  LabelBuffer buffer;
  // Covers leading blanks, an empty line, a full line and bytes above 127, which must pass through
  // unchanged.
  const std::string texts[] = {"  Mr. A. Smith   ", "",  "12 Main St.", std::string(40, '#'),
                               "\xe9\x81\x9a",      " ", "Apt. 7  ",    "x",
                               "Springfield",       "  "};
  for (int n = 1; n <= 10; ++n) storeLine(buffer, n, texts[n - 1]);
  WriteLabelFile(buffer, "R.LBL");
  LabelBuffer back;
  // A new buffer is blank already, so it is zeroed first: blanks found afterwards must have come
  // from the file.
  back.clearToZero();
  ReadLabelFile(back, "R.LBL");
  EXPECT_EQ(linesOf(back), linesOf(buffer));
}

struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;  // lines 1.., the rest blank
};

TEST_F(LabelFileTest, FilesReadByTheTextLineRules) {
  using namespace std::string_literals;
  std::string twelve;
  for (int n = 1; n <= 12; ++n) twelve += "LINE " + std::to_string(n) + "\r\n";
  // CR LF ends a line here and a lone LF is data: 30 a's, the LF and 9 b's make up the 40 bytes
  // kept. The s suffix is needed for the NUL case, as a plain literal would be cut at its first
  // NUL.
  const ReadCase cases[] = {
      {"an empty file is ten blank lines", "", {}},
      {"three lines fill lines 1 to 3", "ONE\r\nTWO\r\nTHREE\r\n", {"ONE", "TWO", "THREE"}},
      {"twelve lines fill ten, the rest is ignored",
       twelve,
       {"LINE 1", "LINE 2", "LINE 3", "LINE 4", "LINE 5", "LINE 6", "LINE 7", "LINE 8", "LINE 9",
        "LINE 10"}},
      {"LF-only lines are one line", "AB\nCD\nEF\n", {"AB\nCD\nEF\n"}},
      {"LF-only lines keep the first 40 bytes",
       std::string(30, 'a') + "\n" + std::string(30, 'b') + "\n",
       {std::string(30, 'a') + "\n" + std::string(9, 'b')}},
      {"a last line without CR LF", "ONE\r\nTWO", {"ONE", "TWO"}},
      {"NUL bytes are dropped", "A\0B\0C\r\n\0\0\r\nD"s, {"ABC", "", "D"}},
      {"a CR after LFs belongs to the line", "A\n\rB\r\nC\r\n", {"A\n\rB", "C"}},
      {"a long line keeps 40 bytes and the next line follows",
       std::string(100, 'L') + "\r\nNEXT\r\n",
       {std::string(40, 'L'), "NEXT"}},
  };
  for (const auto& c : cases) {
    put("IN.LBL", c.bytes);
    LabelBuffer buffer;
    ReadLabelFile(buffer, "IN.LBL");
    std::vector<std::string> expected;
    // Lines the case does not list are expected blank because the buffer is new; the read itself
    // leaves them alone.
    for (std::size_t n = 0; n < 10; ++n)
      expected.push_back(n < c.lines.size() ? pad(c.lines[n]) : Blank40);
    EXPECT_EQ(linesOf(buffer), expected) << c.what;
  }
}

TEST_F(LabelFileTest, LinesAfterTheLastOneReadKeepWhatTheyHeld) {
  put("IN.LBL", "ONE\r\n");
  LabelBuffer buffer;
  buffer.clearToZero();
  ReadLabelFile(buffer, "IN.LBL");
  EXPECT_EQ(buffer.line(1), pad("ONE"));
  EXPECT_EQ(buffer.line(2), std::string(40, '\0'));
}

TEST_F(LabelFileTest, FailuresCarryTheFileErrorNumber) {
  LabelBuffer buffer;
  EXPECT_EQ(errorOf([&] { ReadLabelFile(buffer, "NONE.LBL"); }), err::FileNotFound);
  EXPECT_EQ(errorOf([&] { ReadLabelFile(buffer, "../x.LBL"); }), err::BadFileName);
  EXPECT_EQ(errorOf([&] { WriteLabelFile(buffer, "../x.LBL"); }), err::BadFileName);
  // A directory of the same name makes the write fail whatever rights the user running the tests
  // has.
  std::filesystem::create_directory("D.LBL");
  EXPECT_EQ(errorOf([&] { WriteLabelFile(buffer, "D.LBL"); }), err::PathFileAccessError);
  // The refused writes left no other entry behind, such as a half-written file.
  EXPECT_EQ(entries(), (std::vector<std::string>{"D.LBL"}));
}

TEST_F(LabelFileTest, WritingReplacesAnOldFileWhole) {
  // Longer than the 420 bytes to come, so leftovers of the old content would show in the size.
  put("A.LBL", std::string(1000, 'o'));
  LabelBuffer buffer;
  storeLine(buffer, 1, "NEW");
  WriteLabelFile(buffer, "A.LBL");
  EXPECT_EQ(get("A.LBL").size(), 420u);
  EXPECT_EQ(get("A.LBL").substr(0, 42), record("NEW"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"A.LBL"}));
}

// Peak resident size so far, which Linux reports in KiB. A peak does not fall, so the difference
// of two readings is the growth beyond the earlier peak.
long maxRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(LabelFileTest, A200MegabyteLineIsReadWithFlatMemory) {
  {
    std::FILE* f = std::fopen("HUGE.LBL", "wb");
    ASSERT_NE(f, nullptr);
    // Writing 1 MiB 200 times keeps the test's own peak low. Building the line as one string would
    // raise the peak beforehand and hide what the read uses.
    std::string chunk(1 << 20, 'h');
    chunk[7] = '\n';  // LFs inside the line change nothing
    for (int i = 0; i < 200; ++i)
      ASSERT_EQ(std::fwrite(chunk.data(), 1, chunk.size(), f), chunk.size());
    std::fputs("\r\nSECOND\r\n", f);
    std::fclose(f);
  }
  const long before = maxRssKiB();
  LabelBuffer buffer;
  ReadLabelFile(buffer, "HUGE.LBL");
  const long growth = maxRssKiB() - before;
  // 16 MiB is far below the 200 MiB of the line, so a read that held the whole line would fail
  // here.
  EXPECT_LT(growth, 16 * 1024) << "KiB of peak memory growth";
  // Seven h's, the LF at index 7 and 32 more h's make 40 bytes.
  EXPECT_EQ(buffer.line(1), "hhhhhhh\n" + std::string(32, 'h'));
  EXPECT_EQ(buffer.line(2), pad("SECOND"));
  EXPECT_EQ(buffer.line(3), Blank40);
}

}  // namespace
}  // namespace varnello
