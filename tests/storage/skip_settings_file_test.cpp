/*
 * Checks the small text file that holds two 16-bit skip values: which inputs
 * ReadSkipSettingsFile() accepts, which error number it throws for the others, and the exact bytes
 * WriteSkipSettingsFile() produces. The tables put a file in the scratch directory or write one,
 * then compare values, errors and directory entries. A forked child makes a write fail partway to
 * show that the old file survives.
 */
#include "storage/skip_settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

#include "tests/devices/scratch_dir.h"
#include "toolkit/core/error.h"

namespace varnello {
namespace {

using SkipSettingsFileTest = ScratchDirTest;
using Values = std::pair<std::int16_t, std::int16_t>;

// Each case sets either values or error: the read returns both numbers or throws.
struct ReadCase {
  const char* what;
  std::optional<std::string> bytes;  // none: no file
  std::optional<Values> values;
  std::optional<int> error;
};

TEST_F(SkipSettingsFileTest, ReadingTakesTheFirstTwoNumbers) {
  using namespace std::string_literals;
  // A comma, blanks or a line end may part the numbers. An empty item, as in "3,,3", is a type
  // mismatch, while running out of text before the second number is an error of its own.
  const ReadCase cases[] = {
      {"the defaults", " 3 \r\n 3 \r\n", Values{3, 3}, {}},
      {"12 and 7 in the written form", " 12 \r\n 7 \r\n", Values{12, 7}, {}},
      {"12,7", "12,7", Values{12, 7}, {}},
      {"blanks and a comma", "   12   ,   7   ", Values{12, 7}, {}},
      {"a blank between them", "12 7\r\n", Values{12, 7}, {}},
      {"negative values", "-5 \r\n-32768 \r\n", Values{-5, -32768}, {}},
      {"the extremes", " 32767 \r\n-32768 \r\n", Values{32767, -32768}, {}},
      {"lines without CR LF at the end", " 1 \r\n 2", Values{1, 2}, {}},
      {"anything after the second number is ignored",
       " 1 \r\n 2 \r\n 99999 \r\nxyz",
       Values{1, 2},
       {}},
      {"no file", std::nullopt, {}, err::FileNotFound},
      {"an empty file", "", {}, err::InputPastEndOfFile},
      {"a one-line file", " 3 \r\n", {}, err::InputPastEndOfFile},
      {"a second line of blanks", " 3 \r\n   ", {}, err::InputPastEndOfFile},
      {"a first number above 32767", " 32768 \r\n 3 \r\n", {}, err::Overflow},
      {"a second number below -32768", " 3 \r\n-32769 \r\n", {}, err::Overflow},
      {"a non-numeric item", "ab\r\n 3 \r\n", {}, err::TypeMismatch},
      {"a number with a fraction", " 3 \r\n 2.5 \r\n", {}, err::TypeMismatch},
      {"an empty first line", "\r\n 3 \r\n 3 \r\n", {}, err::TypeMismatch},
      {"two commas", "3,,3", {}, err::TypeMismatch},
  };
  for (const auto& c : cases) {
    // The cases share one directory, so the previous file must go or the "no file" case would read
    // it. remove() accepts a missing file.
    std::filesystem::remove(SkipSettingsFileName);
    if (c.bytes) put(SkipSettingsFileName, *c.bytes);
    std::optional<Values> values;
    std::optional<int> error;
    try {
      values = ReadSkipSettingsFile();
    } catch (const Error& e) {
      error = e.number();
    }
    EXPECT_EQ(values, c.values) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

struct WriteCase {
  std::int16_t before;
  std::int16_t after;
  std::string bytes;
};

TEST_F(SkipSettingsFileTest, WritingGivesTheFileByteForByte) {
  // A number is a minus or a blank, the digits, a blank and CR LF: 12 gives " 12 \r\n" and -5
  // gives "-5 \r\n".
  const WriteCase cases[] = {
      {3, 3, " 3 \r\n 3 \r\n"},
      {12, 7, " 12 \r\n 7 \r\n"},
      {-5, 0, "-5 \r\n 0 \r\n"},
      {0, 3, " 0 \r\n 3 \r\n"},
      {32767, -32768, " 32767 \r\n-32768 \r\n"},
  };
  for (const auto& c : cases) {
    WriteSkipSettingsFile(c.before, c.after);
    EXPECT_EQ(get(SkipSettingsFileName), c.bytes) << c.before << " " << c.after;
    EXPECT_EQ(ReadSkipSettingsFile(), Values(c.before, c.after)) << c.bytes;
  }
  // Five writes to the same name leave one entry, so no temporary file stays behind.
  EXPECT_EQ(entries(), (std::vector<std::string>{SkipSettingsFileName}));
}

TEST_F(SkipSettingsFileTest, TheDefaultsAreTenBytes) {
  WriteSkipSettingsFile(3, 3);
  EXPECT_EQ(get(SkipSettingsFileName), std::string("\x20\x33\x20\x0d\x0a\x20\x33\x20\x0d\x0a"));
}

TEST_F(SkipSettingsFileTest, AFailedWriteLeavesTheOldFile) {
  put(SkipSettingsFileName, " 12 \r\n 7 \r\n");
  // The file size limit would stay in force for the rest of the test program, so a child process
  // takes it on.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Four bytes are fewer than the ten to be written. With SIGXFSZ ignored, writing past the
    // limit returns an error instead of killing the child.
    rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Stays 0 if the write succeeds. The parent gets it as the exit status, which carries eight
    // bits; _exit() skips the exit handlers the child inherited.
    int number = 0;
    try {
      WriteSkipSettingsFile(3, 3);
    } catch (const Error& e) {
      number = e.number();
    }
    ::_exit(number);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), err::DiskFull);
  // The old bytes are whole, not cut to four, and the next check finds no leftover beside them.
  EXPECT_EQ(get(SkipSettingsFileName), " 12 \r\n 7 \r\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{SkipSettingsFileName}));
}

TEST_F(SkipSettingsFileTest, ADirectoryNamedLikeTheFileFailsBothWays) {
  std::filesystem::create_directory(SkipSettingsFileName);
  std::optional<int> read;
  std::optional<int> write;
  try {
    ReadSkipSettingsFile();
  } catch (const Error& e) {
    read = e.number();
  }
  try {
    WriteSkipSettingsFile(3, 3);
  } catch (const Error& e) {
    write = e.number();
  }
  EXPECT_EQ(read, err::PathFileAccessError);
  EXPECT_EQ(write, err::PathFileAccessError);
  EXPECT_TRUE(std::filesystem::is_directory(SkipSettingsFileName));
}

}  // namespace
}  // namespace varnello
