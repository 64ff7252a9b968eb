/*
 * Runs the built program's preview subcommand as a child process and checks its exit code, what it
 * wrote on its two outputs and the files it left. The fixture puts three printer jobs into a
 * scratch directory, and the tests and the child both reach them by relative name. Plain tests and
 * two parameterised tables go through preview(), which keeps the outputs in files. The terminal
 * test goes through onTerminal() instead, because there the output has to be a terminal and not a
 * file.
 */
#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/devices/scratch_dir.h"
#include "tests/preview/preview_test_support.h"

namespace varnello {
namespace {

struct Ran {
  // Stays -1 when the child could not be started or did not exit by itself, so it matches no code
  // a test expects.
  int code = -1;
  std::string out;
  std::string err;
};

// Runs `varnello preview ARGS` in the current directory with standard input
// from `input` (a file name) and the outputs kept.
Ran preview(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
  // The array only borrows the characters of args, which outlive the exec; execv needs the null
  // pointer at the end.
  std::vector<const char*> argv{VARNELLO_BINARY, "preview"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Opened in the child, so the test process keeps its own three standard descriptors.
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 120 and 121 mark a child that never became the program; no test expects them. _exit leaves
    // without running the test process's exit handlers or flushing its copied buffers.
    if (in < 0 || out < 0 || err < 0) ::_exit(120);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(VARNELLO_BINARY, const_cast<char* const*>(argv.data()));
    ::_exit(121);
  }
  Ran run;
  int status = 0;
  // Waiting comes before reading, so the files are complete when they are opened below.
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.code = WEXITSTATUS(status);
  // Both files are read whole and then removed, so that a later listing of the directory holds
  // none of them.
  std::ifstream out("stdout.txt", std::ios::binary);
  run.out.assign(std::istreambuf_iterator<char>(out), {});
  std::ifstream err("stderr.txt", std::ios::binary);
  run.err.assign(std::istreambuf_iterator<char>(err), {});
  ::unlink("stdout.txt");
  ::unlink("stderr.txt");
  return run;
}

class PreviewCommand : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    put("job.prn", workedStandardLabel(3));
    put("wide.prn", FontPresses[10].bytes + workedStandardLabel(2));
    put("two.prn", workedTwoPartLabel(2));
  }
};

TEST_F(PreviewCommand, DrawsAJobFileIntoAPdf) {
  const Ran run = preview({"job.prn", "-o", "labels.pdf"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(get("labels.pdf").substr(0, 5), "%PDF-");
}

TEST_F(PreviewCommand, ReadsStandardInputWithoutAJobOrWithDash) {
  EXPECT_EQ(preview({"-o", "a.png"}, "job.prn").code, 0);
  // A PNG begins with the byte 0x89, so its letters are looked for from the second byte on.
  EXPECT_EQ(get("a.png").substr(1, 3), "PNG");
  // The first dash stands for standard input as the job, the one after -o for standard output as
  // the picture.
  const Ran run = preview({"-", "-o", "-", "--pitch", "1.5"}, "two.prn");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("\u2502        Ann Smith"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\u2502        Bob Jones"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_F(PreviewCommand, ReportsTextThatRunsOffALabelOnStandardError) {
  const Ran run = preview({"wide.prn", "-o", "-"});
  // Text in trouble is a warning, not a failure: the picture is still drawn, with a "!" beside the
  // frame's top right corner.
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "label 1: line 1 runs past the right edge of the label\n");
  EXPECT_NE(run.out.find("\u2510 !\n"), std::string::npos) << run.out;
}

TEST_F(PreviewCommand, DrawsOnlyTheLabelsAsked) {
  const Ran run = preview({"job.prn", "-o", "-", "--labels", "2"});
  EXPECT_EQ(run.code, 0);
  // The piece of border before the number ties the match to a label's frame, so a 2 or 3 within an
  // address cannot count.
  EXPECT_NE(run.out.find("\u2500 2 "), std::string::npos);
  EXPECT_EQ(run.out.find("\u2500 3 "), std::string::npos);
}

// Two-part labels fit a stock of 1.5 in pitch, which --two-part sets; the
// printer model the picture assumes is named in its legend.
struct StockCase {
  const char* name;
  std::vector<std::string> args;
  // The whole of standard error, compared exactly; empty means that no label is in trouble. The
  // legend is only searched for within the PDF's text.
  std::string err;
  const char* legend;
};

std::ostream& operator<<(std::ostream& out, const StockCase& c) { return out << c.name; }

class PreviewStock : public PreviewCommand, public ::testing::WithParamInterface<StockCase> {};

TEST_P(PreviewStock, DrawsOnTheStockAndPrinterAsked) {
  const StockCase& c = GetParam();
  const Ran run = preview(c.args);
  EXPECT_EQ(run.code, 0) << c.name << ": " << run.err;
  EXPECT_EQ(run.err, c.err) << c.name;
  // Reads the picture back as text. The pipe is read to its end before pclose, which waits for
  // pdftotext; its raw wait status is 0 only for a clean exit.
  const Ran text = [] {
    Ran ran;
    FILE* pipe = ::popen("pdftotext out.pdf -", "r");
    char block[4096];
    std::size_t got;
    while (pipe != nullptr && (got = std::fread(block, 1, sizeof block, pipe)) > 0) ran.out.append(block, got);
    ran.code = pipe != nullptr ? ::pclose(pipe) : -1;
    return ran;
  }();
  EXPECT_EQ(text.code, 0) << c.name;
  EXPECT_NE(text.out.find(c.legend), std::string::npos) << c.name << ": " << text.out;
}

// Each case draws two.prn into out.pdf, the name the test reads back. The job is 6 in long: 6
// labels at 1 in pitch, 4 at 1.5 in. Its two copies take 3 in each, so the trouble at label 2
// comes again at label 5.
const StockCase StockCases[] = {
    {"two-part labels at the default pitch cross the labels", {"two.prn", "-o", "out.pdf"},
     "label 2: line 6 crosses into the next label\nlabel 5: line 6 crosses into the next label\n"
     "2 of the 6 labels printed on cross into the next one at 1 in pitch; on labels at 1.5 in pitch every "
     "line fits its label\n",
     "at 1 in pitch, as a 24-pin ESC/P 2 printer prints them"},
    {"--two-part fits them", {"two.prn", "-o", "out.pdf", "--two-part"}, "",
     "at 1.5 in pitch, as a 24-pin ESC/P 2 printer prints them"},
    {"--model 9pin names the 9-pin printer", {"two.prn", "-o", "out.pdf", "--two-part", "--model", "9pin"}, "",
     "as a 9-pin ESC/P printer prints them"},
};

INSTANTIATE_TEST_SUITE_P(Table, PreviewStock, ::testing::ValuesIn(StockCases), CaseName());

// Runs `varnello preview JOB -o -` with its standard output on a terminal of
// its own (a pseudo-terminal), TERM and LANG as given; what the terminal got.
std::string onTerminal(const std::string& job, const char* term, const char* lang) {
  // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal. The
  // other side can be opened only after grantpt and unlockpt.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(::grantpt(master), 0);
  EXPECT_EQ(::unlockpt(master), 0);
  // Copied into a string, as ptsname returns a buffer of its own that a later call may overwrite.
  const std::string slave = ::ptsname(master);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int tty = ::open(slave.c_str(), O_RDWR);
    // Errors go to a file, so that the terminal gets nothing but the picture. LC_ALL and LC_CTYPE
    // are unset further down because either would override the LANG given.
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (tty < 0 || err < 0) ::_exit(120);
    ::dup2(tty, 1);
    ::dup2(err, 2);
    ::setenv("TERM", term, 1);
    ::setenv("LANG", lang, 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    ::execl(VARNELLO_BINARY, VARNELLO_BINARY, "preview", job.c_str(), "-o", "-", static_cast<char*>(nullptr));
    ::_exit(121);
  }
  std::string shown;
  char block[4096];
  // The terminal is drained before the child is waited for: its buffer is small, and a child
  // blocked on a full one would never exit.
  for (;;) {
    const ssize_t got = ::read(master, block, sizeof block);
    if (got > 0) {
      shown.append(block, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      // A signal only interrupted the read; nothing is lost by trying again.
      continue;
    } else {
      break;  // EIO: the program has closed its side
    }
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << term << " " << lang;
  ::close(master);
  ::unlink("stderr.txt");
  return shown;
}

TEST_F(PreviewCommand, TheTerminalPictureGoesOutAsTheTerminalAndLocaleCanShowIt) {
  // ESC E and ESC F turn bold on and off around the first line. Byte 0x81 is u with two dots in
  // the PC character set, a letter ASCII lacks.
  std::string stream = SetUpSequence + bytes({27, 'E'}) + labelLine("12 OAK ST") + bytes({27, 'F'}) +
                       labelLine("M\x81NCHEN");
  put("label.prn", stream + labelLine("") + labelLine("") + labelLine("") + Crlf);

  // A VT100 in the C locale: padding done, no "$<2>" left; lines from the
  // line-drawing set, ASCII only, "?" for what ASCII has not.
  // (The padding itself is NUL bytes at the terminal's speed.)
  std::string vt100 = onTerminal("label.prn", "vt100", "C");
  EXPECT_EQ(vt100.find("$<"), std::string::npos) << vt100;
  // Taken as unsigned, since a plain char may be signed and a byte such as 0x81 would then be
  // negative and pass.
  for (unsigned char c : vt100) ASSERT_LT(c, 0x80) << vt100;
  // Padding can fall between any two pieces of output, so it is taken out before sequences are
  // searched for.
  std::erase(vt100, '\0');
  // rfind from position 0 matches only at the very start. ESC ( B selects ASCII as the first set
  // and ESC ) 0 line drawing as the second; 0x0e then switches to the second, where "l" is the
  // upper left corner, and 0x0f switches back.
  EXPECT_EQ(vt100.rfind("\x1b(B\x1b)0", 0), 0u) << "the line-drawing set readied first";
  EXPECT_NE(vt100.find("\x0el\x0f"), std::string::npos) << "a corner from the line-drawing set";
  EXPECT_NE(vt100.find("\x1b[1m12 OAK ST"), std::string::npos) << vt100;
  EXPECT_NE(vt100.find("M?NCHEN"), std::string::npos) << vt100;

  // A UTF-8 terminal shows them all as they are.
  const std::string xterm = onTerminal("label.prn", "xterm", "C.UTF-8");
  EXPECT_NE(xterm.find("\u250c\u2500 1 "), std::string::npos) << xterm;
  // The byte 0x81 of the job has become the Unicode letter, where the VT100 got "?".
  EXPECT_NE(xterm.find("M\u00fcNCHEN"), std::string::npos) << xterm;
  EXPECT_EQ(xterm.find("$<"), std::string::npos) << xterm;
}

struct Refusal {
  const char* name;
  std::vector<std::string> args;
  // 2 for a command line that cannot be used, 66 for a job that cannot be read, 73 for a picture
  // that cannot be written.
  int code;
  // Only a part of the message, so the wording around it may change.
  const char* said;
};

std::ostream& operator<<(std::ostream& out, const Refusal& r) { return out << r.name; }

class PreviewRefusal : public PreviewCommand, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PreviewRefusal, SaysWhyAndDrawsNothing) {
  const Refusal& r = GetParam();
  const Ran run = preview(r.args);
  EXPECT_EQ(run.code, r.code) << r.name << ": " << run.err;
  EXPECT_NE(run.err.find(r.said), std::string::npos) << r.name << ": " << run.err;
  // Just the fixture's three jobs remain: a refused run must not leave even an empty or
  // half-written picture behind.
  EXPECT_EQ(entries(), (std::vector<std::string>{"job.prn", "two.prn", "wide.prn"})) << r.name;
}

// Each case that names a picture, save the last, could write it where it asks, so the check for
// leftover files has something to catch.
const Refusal Refusals[] = {
    {"no picture", {"job.prn"}, 2, "--output is required"},
    {"a picture of no kind", {"job.prn", "-o", "x.jpeg"}, 2, "must end in .pdf, .png or .txt"},
    {"a label size that is none", {"job.prn", "-o", "x.pdf", "--label", "3.5"}, 2, "is no size WxH"},
    {"a pitch below the label", {"job.prn", "-o", "x.pdf", "--pitch", "1/2"}, 2, "less than the label height"},
    {"no labels", {"job.prn", "-o", "x.pdf", "--labels", "0"}, 2, "is no number of labels"},
    {"a printer model there is none of", {"job.prn", "-o", "x.pdf", "--model", "48pin"}, 2, "--model"},
    {"--two-part and a pitch of one's own", {"two.prn", "-o", "x.pdf", "--two-part", "--pitch", "2"}, 2,
     "excludes"},
    {"a job that is not there", {"missing.prn", "-o", "x.pdf"}, 66, "cannot read 'missing.prn'"},
    {"a job that is a directory", {".", "-o", "x.pdf"}, 66, "Is a directory"},
    {"a picture in a directory that is not there", {"job.prn", "-o", "no/x.pdf"}, 73,
     "cannot write 'no/x.pdf'"},
};

INSTANTIATE_TEST_SUITE_P(Table, PreviewRefusal, ::testing::ValuesIn(Refusals), CaseName());

TEST_F(PreviewCommand, HelpTellsTheOptions) {
  const Ran run = preview({"--help"});
  EXPECT_EQ(run.code, 0);
  for (const char* part : {"Usage: varnello preview", "--output", "--label WxH", "--pitch", "--labels N",
                           "--two-part", "--model 24pin|9pin"})
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
}

TEST_F(PreviewCommand, VersionIsTheProgramsEvenWithoutAPicture) {
  // The second case has a job but no -o, which alone is refused with code 2; --version has to win
  // over that check.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--version"}, {"job.prn", "--version"}}) {
    const Ran run = preview(args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, std::string("varnello ") + VARNELLO_VERSION + "\n");
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
}  // namespace varnello
