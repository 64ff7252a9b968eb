#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace varnello {
namespace {

// How the program ended and what it said on its error output.
struct Outcome {
  bool exited = false;  // false: killed by a signal (an abort, say)
  int code = -1;
  std::string errors;
};

enum class Stdio { DevNull, Pty };

// Runs the built program in `dir` without a terminal of its own: a new
// session (no controlling terminal) whose standard input and output are
// /dev/null or a fresh pseudo-terminal, with TERM as given.
Outcome launch(const std::filesystem::path& dir, Stdio stdio, const char* term) {
  std::filesystem::path errFile = dir / "stderr.txt";
  int master = -1;
  std::string slaveName;
  if (stdio == Stdio::Pty) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
    slaveName = ::ptsname(master);
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    int in = stdio == Stdio::Pty ? ::open(slaveName.c_str(), O_RDWR | O_NOCTTY)
                                 : ::open("/dev/null", O_RDWR);
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || err < 0) ::_exit(121);
    ::dup2(in, 0);
    ::dup2(in, 1);
    ::dup2(err, 2);
    ::setenv("TERM", term, 1);
    // The terminal library keeps what it set up for a terminal it could not
    // start; in the sanitizer build that is reported as a leak on exit.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    ::execl(VARNELLO_BINARY, VARNELLO_BINARY, "--printer", "out.prn", static_cast<char*>(nullptr));
    ::_exit(122);
  }
  Outcome outcome;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
    outcome.exited = WIFEXITED(status);
    outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
  }
  if (master >= 0) ::close(master);
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  outcome.errors = text.str();
  return outcome;
}

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "launch_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// Where the screen cannot be had, the program says why and ends with code 1
// instead of aborting.
TEST_F(Launch, WithoutATerminalItSaysSoAndEndsWithCode1) {
  struct Case {
    const char* what;
    Stdio stdio;
    const char* term;
    const char* said;
  };
  const Case cases[] = {
      {"no terminal at all", Stdio::DevNull, "xterm", "varnello: no terminal to run in\n"},
      {"a terminal of an unknown type", Stdio::Pty, "no-such-terminal-type",
       "varnello: the terminal type is unknown (TERM)\n"},
      {"a terminal that cannot place its cursor", Stdio::Pty, "dumb",
       "varnello: the terminal cannot place its cursor (TERM=dumb)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome = launch(dir_, c.stdio, c.term);
    EXPECT_TRUE(outcome.exited) << "ended by a signal; said: " << outcome.errors;
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.errors, c.said);
  }
}

}  // namespace
}  // namespace varnello
