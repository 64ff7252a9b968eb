/*
 * Checks the command that is offered for going on with a print that stopped. resumeCommand takes
 * the words of the first command, drops the start position they held, adds the new one and quotes
 * what the shell would otherwise change. The table compares whole lines, and a last test passes
 * quoted words through a real shell.
 */
#include "cli/resume_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnello {
namespace {

// A copy of 1 is the start of the label or record, so no --start-copy is written for it.
struct ResumeCase {
  std::vector<std::string> words;
  long next;
  const char* line;
  long copy = 1;
};

void PrintTo(const ResumeCase& c, std::ostream* os) {
  for (const auto& w : c.words) *os << "[" << w << "] ";
}

// An old start is removed in both its forms, "--start-at 40" and "--start-at=40". The new one goes
// at the end, or before a "--", since words after that are file names and not options. An old
// --start-copy goes even when the new copy is 1, or the next record would begin at the wrong copy.
// A quote inside a word closes the quoted part, is escaped and opens it again, which turns
// it's.csv into 'it'\''s.csv'.
const ResumeCase resumeCases[] = {
    {{"varnello", "print", "--merge", "addresses.csv"},
     18,
     "varnello print --merge addresses.csv --start-at 18"},
    {{"varnello", "print", "HOME.LBL", "--copies", "250", "--start-at", "40"},
     117,
     "varnello print HOME.LBL --copies 250 --start-at 117"},
    {{"varnello", "print", "--start-at=40", "HOME.LBL"},
     41,
     "varnello print HOME.LBL --start-at 41"},
    {{"build/shell/varnello", "print", "--merge", "my list.csv", "--printer", "|lp -o raw"},
     2,
     "build/shell/varnello print --merge 'my list.csv' --printer '|lp -o raw' --start-at 2"},
    {{"varnello", "print", "--merge", "it's.csv"},
     3,
     "varnello print --merge 'it'\\''s.csv' --start-at 3"},
    // A file that happens to be named like the option is a value, not the option.
    {{"varnello", "print", "--merge", "--start-at"},
     5,
     "varnello print --merge --start-at --start-at 5"},
    {{"varnello", "print", "--copies", "3", "--", "-odd.LBL"},
     2,
     "varnello print --copies 3 --start-at 2 -- -odd.LBL"},
    {{"varnello", "print", "--merge", "-", "--fields", "name,city"},
     9,
     "varnello print --merge - --fields name,city --start-at 9"},
    {{"varnello", "print", "--merge", ""}, 9, "varnello print --merge '' --start-at 9"},
    // Inside a record's copies: the copy too, in place of one given before.
    {{"varnello", "print", "--merge", "a.csv", "--copies", "3000"},
     2,
     "varnello print --merge a.csv --copies 3000 --start-at 2 --start-copy 1947",
     1947},
    {{"varnello", "print", "--merge", "a.csv", "--copies", "3", "--start-copy", "2", "--start-at",
      "4"},
     4,
     "varnello print --merge a.csv --copies 3 --start-at 4 --start-copy 3",
     3},
    {{"varnello", "print", "--merge", "a.csv", "--copies", "3", "--start-copy=2"},
     5,
     "varnello print --merge a.csv --copies 3 --start-at 5",
     1},
    {{"varnello", "print", "--copies", "3", "--", "--start-copy"},
     1,
     "varnello print --copies 3 --start-at 1 --start-copy 2 -- --start-copy",
     2},
};

class ResumeCommandCases : public testing::TestWithParam<ResumeCase> {};

TEST_P(ResumeCommandCases, SaysTheCommandThatGoesOn) {
  const ResumeCase& c = GetParam();
  EXPECT_EQ(resumeCommand(c.words, c.next, c.copy), c.line);
}

INSTANTIATE_TEST_SUITE_P(Table, ResumeCommandCases, testing::ValuesIn(resumeCases));

TEST(ShellQuoted, ReadsBackAsTheSameWordInTheShell) {
  for (const std::string word : {"plain", "two words", "it's", "$HOME", "a\"b", "*", "", "\\"}) {
    // The word is an argument of printf and not its format, and %s adds no line end, so the output
    // can be compared exactly. Unquoted, $HOME and * would be expanded.
    const std::string script = "printf %s " + shellQuoted(word);
    FILE* shell = ::popen(script.c_str(), "r");
    // Must hold before the loop, which reads from this stream.
    ASSERT_NE(shell, nullptr);
    std::string out;
    char buffer[256];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, shell)) > 0) out.append(buffer, n);
    ::pclose(shell);
    EXPECT_EQ(out, word) << shellQuoted(word);
  }
}

}  // namespace
}  // namespace varnello
