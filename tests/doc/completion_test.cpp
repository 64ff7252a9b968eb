#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "tests/devices/cups_server.h"
#include "tests/devices/silent_listener.h"

namespace varnello {
namespace {

namespace fs = std::filesystem;

constexpr const char* BashCompletion = "/usr/share/bash-completion/bash_completion";

// Runs a bash script (which holds no single quote) and gives back what it
// printed, one word a line (empty lines left out); a script that runs for `limit` is ended.
std::vector<std::string> runBash(const std::string& script,
                                 std::chrono::seconds limit = std::chrono::seconds(60)) {
  std::string command = "timeout " + std::to_string(limit.count()) +
                        " bash --noprofile --norc -c '" + script + "' 2>&1";
  std::vector<std::string> lines;
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) return lines;
  std::array<char, 4096> chunk{};
  std::string all;
  std::size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), out)) > 0) all.append(chunk.data(), n);
  ::pclose(out);
  std::istringstream in(all);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// A directory with two label files, made the place where completion runs,
// with the built program first on the PATH. No CUPS server answers unless a
// test names one.
class CompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(BashCompletion)) GTEST_SKIP() << "bash-completion is not installed";
    std::string pattern = (fs::temp_directory_path() / "completion_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / "bin");
    fs::create_symlink(VARNELLO_BINARY, dir_ / "bin" / "varnello");
    std::ofstream(dir_ / "HOME.LBL") << "";
    std::ofstream(dir_ / "WORK.LBL") << "";
    cupsServer_ = (dir_ / "no-cups.sock").string();
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // What Tab offers after `line` (the word under the cursor is its last).
  std::vector<std::string> complete(const std::string& line) const {
    std::vector<std::string> words = runBash(completionScript(line));
    std::sort(words.begin(), words.end());
    return words;
  }

  std::string completionScript(const std::string& line) const {
    return "cd " + dir_.string() + " && PATH=" + (dir_ / "bin").string() +
           ":$PATH && export CUPS_SERVER=" + cupsServer_ + " HOME=" + dir_.string() +
           " && source " + BashCompletion + " && source " + VARNELLO_SOURCE_DIR +
           "/doc/varnello.bash-completion && COMP_LINE=\"" + line +
           "\" && COMP_POINT=${#COMP_LINE} && read -r -a COMP_WORDS <<<\"$COMP_LINE\" && "
           "[[ $COMP_LINE == *\" \" ]] && COMP_WORDS+=(\"\"); "
           "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _varnello varnello; "
           "printf \"%s\\n\" \"${COMPREPLY[@]}\"";
  }

  fs::path dir_;
  std::string cupsServer_;  // as CUPS_SERVER names it
};

TEST_F(CompletionTest, TheScriptRegistersItselfForVarnello) {
  std::vector<std::string> out =
      runBash(std::string("source ") + BashCompletion + " && source " + VARNELLO_SOURCE_DIR +
              "/doc/varnello.bash-completion && complete -p varnello");
  // Exactly one line also shows that sourcing the two scripts printed nothing.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], "complete -F _varnello varnello");
}

TEST_F(CompletionTest, TabOffersWhatFitsTheWordUnderTheCursor) {
  struct Case {
    std::string line;
    std::vector<std::string> offered;  // sorted
  };
  const std::vector<Case> cases = {
      {"varnello --pr", {"--printer"}},
      {"varnello --",
       {"--first-cell", "--help", "--list-printers", "--list-stocks", "--names", "--printer", "--stock",
        "--version"}},
      {"varnello --stock continuous-4", {"continuous-4x1-7/16", "continuous-4x15/16-2up"}},
      {"varnello print --stock avery-l71", {"avery-l7160", "avery-l7161", "avery-l7163"}},
      {"varnello preview --st", {"--stock"}},
      {"varnello --printer ", {"HOME.LBL", "WORK.LBL", "bin", "preview:", "socket://", "|"}},
      {"varnello --printer cups:", {}},
      {"varnello --printer preview:H", {"HOME.LBL"}},
      {"varnello pre", {"preview"}},
      {"varnello preview --la", {"--label", "--labels"}},
      {"varnello preview -o W", {"WORK.LBL"}},
      {"varnello --printer W", {"WORK.LBL"}},
      {"varnello pri", {"print"}},
      {"varnello p", {"preview", "print"}},
      {"varnello print --sk", {"--skip-after", "--skip-before"}},
      {"varnello print --tr", {"--truncate"}},
      {"varnello print -q", {"-q"}},
      {"varnello preview -",
       {"--first-cell", "--help", "--label", "--labels", "--model", "--output", "--pitch", "--stock",
        "--two-part", "--version", "-h", "-o"}},
      {"varnello preview --model ", {"24pin", "9pin"}},
      {"varnello print --v", {"--vcard", "--verbose", "--version"}},
      {"varnello print --encoding cp1252", {"cp1252"}},
      {"varnello print --encoding latin1", {"latin1", "latin10"}},
      {"varnello print W", {"WORK.LBL"}},
      {"varnello print --merge H", {"HOME.LBL"}},
      {"varnello print -d ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(complete(c.line), c.offered) << c.line;
}

// The queues of a CUPS server the test starts are offered as the targets
// that name them.
class CompletionWithCupsTest : public CompletionTest {
 protected:
  static void SetUpTestSuite() {
    server_ = new CupsServer;
    if (server_->failure().empty()) {
      for (const char* queue : {"dotmatrix", "labels-2"})
        if (!server_->addQueue(queue, "cat \"$JOB\" >/dev/null"))
          setUpFailure_ = "no queue " + std::string(queue) + ": " + server_->errorLog();
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_->failure().empty()) GTEST_SKIP() << server_->failure();
    ASSERT_TRUE(setUpFailure_.empty()) << setUpFailure_;
    CompletionTest::SetUp();
    cupsServer_ = server_->socketPath();
  }

  static CupsServer* server_;
  static std::string setUpFailure_;
};

CupsServer* CompletionWithCupsTest::server_ = nullptr;
std::string CompletionWithCupsTest::setUpFailure_;

TEST_F(CompletionWithCupsTest, TabOffersTheQueuesOfTheServer) {
  struct Case {
    std::string line;
    std::vector<std::string> offered;  // sorted
  };
  const std::vector<Case> cases = {
      {"varnello --printer ",
       {"HOME.LBL", "WORK.LBL", "bin", "cups:dotmatrix", "cups:labels-2", "preview:", "socket://",
        "|"}},
      {"varnello --printer cups:", {"dotmatrix", "labels-2"}},
      {"varnello --printer cups:d", {"dotmatrix"}},
      {"varnello print --printer cups:l", {"labels-2"}},
      {"varnello print HOME.LBL --printer c", {"cups:dotmatrix", "cups:labels-2"}},
      {"varnello print -d l", {"labels-2"}},
      {"varnello -P d", {"dotmatrix"}},
  };
  for (const Case& c : cases) EXPECT_EQ(complete(c.line), c.offered) << c.line;
}

// A CUPS server that takes the connection and never answers (lpstat -e
// waits about two minutes for it): Tab still answers at once with what it
// knows without the server.
TEST_F(CompletionTest, ASilentCupsServerHoldsTabUpForLessThanThreeSeconds) {
  const SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  cupsServer_ = silent.server();
  for (const std::string line :
       {"varnello --printer ", "varnello print --printer cups:", "varnello print -d "}) {
    const auto start = std::chrono::steady_clock::now();
    // The limit only ends a hang; the bound is checked below.
    std::vector<std::string> words = runBash(completionScript(line), std::chrono::seconds(20));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(3)) << line;
    std::sort(words.begin(), words.end());
    if (!line.ends_with("--printer "))
      EXPECT_EQ(words, std::vector<std::string>{}) << line;
    else
      EXPECT_EQ(words, (std::vector<std::string>{"HOME.LBL", "WORK.LBL", "bin", "preview:",
                                                 "socket://", "|"}))
          << line;
  }
}

// The options a command's --help lists ("-o,--output OUT" gives -o and
// --output), sorted.
std::vector<std::string> helpOptions(const std::string& command) {
  std::vector<const char*> args;
  if (!command.empty()) args.push_back(command.c_str());
  args.push_back("--help");
  std::istringstream help(parseCommandLine(std::span<const char* const>(args)).helpText);
  std::vector<std::string> options;
  bool inOptions = false;  // from "Options:" to the blank line after them
  for (std::string line; std::getline(help, line);) {
    // Only the heading and blank lines switch the state; other lines leave it as it is.
    if (line == "Options:" || line.empty()) inOptions = line == "Options:";
    if (!inOptions || !line.starts_with("  -")) continue;
    // For "  -o,--output OUT" the blank is found at 13, so 11 characters from position 2 give
    // "-o,--output". Without a later blank the count is huge and substr takes the rest of the
    // line.
    std::istringstream names(line.substr(2, line.find(' ', 2) - 2));
    for (std::string name; std::getline(names, name, ',');) options.push_back(name);
  }
  std::sort(options.begin(), options.end());
  return options;
}

// The text of the manual page's section `title`, up to the next section.
std::string manSection(const std::string& title) {
  // If the page cannot be opened, the loop reads nothing and the result is empty, which the caller
  // asserts against.
  std::ifstream in(std::string(VARNELLO_SOURCE_DIR) + "/doc/varnello.1.in");
  std::string section;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // Each .SH line decides anew, so the next heading ends the section. The matching heading
    // itself is kept in the result.
    if (line.starts_with(".SH ")) inside = line == ".SH " + title;
    if (inside) section += line + "\n";
  }
  return section;
}

// What --help lists, Tab offers and the manual page describes are the same
// options, for the screen and for each subcommand.
TEST_F(CompletionTest, HelpCompletionAndManualPageNameTheSameOptions) {
  struct Command {
    std::string name;        // "" for the screen
    std::string manSection;  // where the page describes its options
  };
  for (const Command& c : std::vector<Command>{
           {"", "OPTIONS"}, {"preview", "PREVIEW"}, {"print", "PRINTING FROM THE COMMAND LINE"}}) {
    const std::vector<std::string> options = helpOptions(c.name);
    // Stops here if the help layout no longer matches what helpOptions() parses, instead of
    // comparing against a nearly empty list.
    ASSERT_GT(options.size(), 3u) << c.name;
    const std::string line = c.name.empty() ? "varnello -" : "varnello " + c.name + " -";
    // A lone "-" asks for short and long options alike; both lists are sorted, so they compare
    // directly.
    EXPECT_EQ(complete(line), options) << line;
    const std::string section = manSection(c.manSection);
    ASSERT_FALSE(section.empty()) << c.manSection;
    for (std::string option : options) {
      // roff writes each hyphen as \-.
      std::string roff;
      // "--printer" becomes "\-\-printer", the form to search for in the page source.
      for (char ch : option) roff += ch == '-' ? std::string("\\-") : std::string(1, ch);
      EXPECT_NE(section.find(roff), std::string::npos) << c.manSection << " lacks " << option;
    }
  }
}

}  // namespace
}  // namespace varnello
