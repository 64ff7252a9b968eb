#include <fcntl.h>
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
  int code = -1;
  std::string out;
  std::string err;
};

// Runs `varnello preview ARGS` in the current directory with standard input
// from `input` (a file name) and the outputs kept.
Ran preview(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
  std::vector<const char*> argv{VARNELLO_BINARY, "preview"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(120);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(VARNELLO_BINARY, const_cast<char* const*>(argv.data()));
    ::_exit(121);
  }
  Ran run;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.code = WEXITSTATUS(status);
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
  EXPECT_EQ(get("a.png").substr(1, 3), "PNG");
  const Ran run = preview({"-", "-o", "-", "--pitch", "1.5"}, "two.prn");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("\u2502        Ann Smith"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\u2502        Bob Jones"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_F(PreviewCommand, ReportsTextThatRunsOffALabelOnStandardError) {
  const Ran run = preview({"wide.prn", "-o", "-"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "label 1: line 1 runs past the right edge of the label\n");
  EXPECT_NE(run.out.find("\u2510 !\n"), std::string::npos) << run.out;
}

TEST_F(PreviewCommand, DrawsOnlyTheLabelsAsked) {
  const Ran run = preview({"job.prn", "-o", "-", "--labels", "2"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("\u2500 2 "), std::string::npos);
  EXPECT_EQ(run.out.find("\u2500 3 "), std::string::npos);
}

// Two-part labels fit a stock of 1.5 in pitch, which --two-part sets; the
// printer model the picture assumes is named in its legend.
struct StockCase {
  const char* name;
  std::vector<std::string> args;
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

const StockCase StockCases[] = {
    {"two-part labels at the default pitch cross the labels", {"two.prn", "-o", "out.pdf"},
     "label 2: line 6 crosses into the next label\nlabel 5: line 6 crosses into the next label\n",
     "at 1 in pitch, as a 24-pin ESC/P 2 printer prints them"},
    {"--two-part fits them", {"two.prn", "-o", "out.pdf", "--two-part"}, "",
     "at 1.5 in pitch, as a 24-pin ESC/P 2 printer prints them"},
    {"--model 9pin names the 9-pin printer", {"two.prn", "-o", "out.pdf", "--two-part", "--model", "9pin"}, "",
     "as a 9-pin ESC/P printer prints them"},
};

INSTANTIATE_TEST_SUITE_P(Table, PreviewStock, ::testing::ValuesIn(StockCases), CaseName());

struct Refusal {
  const char* name;
  std::vector<std::string> args;
  int code;
  const char* said;
};

std::ostream& operator<<(std::ostream& out, const Refusal& r) { return out << r.name; }

class PreviewRefusal : public PreviewCommand, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PreviewRefusal, SaysWhyAndDrawsNothing) {
  const Refusal& r = GetParam();
  const Ran run = preview(r.args);
  EXPECT_EQ(run.code, r.code) << r.name << ": " << run.err;
  EXPECT_NE(run.err.find(r.said), std::string::npos) << r.name << ": " << run.err;
  EXPECT_EQ(entries(), (std::vector<std::string>{"job.prn", "two.prn", "wide.prn"})) << r.name;
}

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
