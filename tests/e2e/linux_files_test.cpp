#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace varnello::e2e {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

std::string labelFile(std::vector<std::string> lines) {
  lines.resize(10);
  std::string out;
  for (auto& line : lines) {
    line.resize(40, ' ');
    out += line + "\r\n";
  }
  return out;
}

// The names in a directory, sorted: what a run left there.
Names namesIn(const std::string& dir) {
  Names names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

::testing::AssertionResult fileIs(const std::string& path, const std::string& bytes) {
  if (!fs::exists(path)) return ::testing::AssertionFailure() << path << " is missing";
  std::string actual = readFile(path);
  if (actual == bytes) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " holds " << actual.size() << " bytes:\n"
                                       << hexBytes(actual) << "\nexpected " << bytes.size() << ":\n"
                                       << hexBytes(bytes);
}

// Whether the process with that pid has `path` open.
bool hasOpen(pid_t pid, const std::string& path) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    if (fs::read_symlink(fd.path(), ec) == path) return true;
  }
  return false;
}

// The program running in `dir` (its current directory), found through /proc.
std::optional<pid_t> programIn(const std::string& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (fs::read_symlink(e.path() / "cwd", ec) != dir) continue;
    if (readFile((e.path() / "comm").string()) == "varnello\n") return std::stoi(name);
  }
  return std::nullopt;
}

class EndToEndLinuxFiles : public ::testing::Test {
 protected:
  // A message, then OK.
  void dismiss(ProgramRun& run, const std::string& text) {
    ASSERT_TRUE(run.untilMessage(text));
    run.answer("OK");
    ASSERT_TRUE(boxGone(run, text));
  }
  // 2 Part: the settings are read (once) as the To part opens.
  void twoPart(ProgramRun& run) {
    run.click("Btn2Part");
    ASSERT_TRUE(
        run.until([&](const Screen& s) { return s.contains("From:"); }, "the To part to open"));
  }
  // A signal ends the program at once and gives the terminal back.
  void signalEnds(ProgramRun& run, int sig = SIGTERM) {
    run.session().signal(sig);
    EXPECT_TRUE(run.session().waitForExit(std::chrono::seconds(10)).has_value())
        << "the program did not end on signal " << sig;
    EXPECT_EQ(run.session().paneFormat("#{alternate_on}"), "0");
  }
};

// A name listed at start-up that stands for something else by the time Load
// runs: nothing is read from it, the message of a bad file follows the load
// failure tone, the boxes stay empty, and a signal still ends the program.
struct StaleEntry {
  const char* what;
  std::function<void(const std::string& path)> make;
};

std::ostream& operator<<(std::ostream& out, const StaleEntry& e) { return out << e.what; }

class EndToEndStaleEntry : public EndToEndLinuxFiles,
                           public ::testing::WithParamInterface<StaleEntry> {};

TEST_P(EndToEndStaleEntry, IsRefusedAtOnceAsABadFileAndSignalsStillEndTheProgram) {
  ProgramRun run([](const TempDir& d) { writeFile(d.file("HOME.LBL"), labelFile({"Jane"})); });
  const std::string home = run.dir().file("HOME.LBL");
  ASSERT_TRUE(run.untilMainWindow());
  clickEntry(run, "HOME.LBL");
  fs::remove(home);
  GetParam().make(home);
  // An endless writer, where the row wants one, waits for a reader.
  pid_t writer = -1;
  if (std::string(GetParam().what).find("writer") != std::string::npos) {
    writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      ::execlp("sh", "sh", "-c", ("exec yes > '" + home + "'").c_str(), nullptr);
      ::_exit(127);
    }
  }
  run.click("CmdOk");  // Load is armed at start-up
  ASSERT_TRUE(run.untilMessage("Bad file mode."));
  EXPECT_TRUE(run.session().screen().contains("ERROR"));
  run.answer("OK");
  ASSERT_TRUE(boxGone(run, "Bad file mode."));
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(run.textOf("Text" + std::to_string(n)), "") << n;
  EXPECT_EQ(run.textOf("TxtLblName"), "HOME.LBL");
  signalEnds(run);
  if (writer > 0) {
    int status = 0;
    EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the FIFO was never opened to read";
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
  }
  EXPECT_EQ(namesIn(run.dir().path()), Names{"HOME.LBL"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndToEndStaleEntry,
    ::testing::Values(
        StaleEntry{"a FIFO without a writer",
                   [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        StaleEntry{"a FIFO with an endless writer",
                   [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        StaleEntry{"a link to /dev/zero",
                   [](const std::string& p) { fs::create_symlink("/dev/zero", p); }}),
    [](const auto& row) {
      std::string name = row.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

void sparseFile(const std::string& path, off_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// A 2 GB sparse file: one line of NULs, which are dropped. It is read to its
// end once and loads as a blank label.
TEST_F(EndToEndLinuxFiles, A2GBSparseFileLoadsAsABlankLabel) {
  ProgramRun run([](const TempDir& d) { writeFile(d.file("HOME.LBL"), labelFile({"Jane"})); });
  const std::string home = run.dir().file("HOME.LBL");
  ASSERT_TRUE(run.untilMainWindow());
  clickEntry(run, "HOME.LBL");
  sparseFile(home, off_t{2} << 30);
  run.replaceText("Text1", "typed");
  run.click("CmdOk");
  // Reading 2 GB that the page cache has never held takes seconds on a busy
  // machine: a generous wait, not a measure (bench/file_bounds.sh measures).
  const bool loaded = run.session().waitFor(
      [&](const Screen& s) {
        return !s.contains("typed") && shownText(s, run.main(), "Text1").empty();
      },
      std::chrono::seconds(120));
  ASSERT_TRUE(loaded) << run.session().screenText();
  EXPECT_FALSE(run.session().screen().contains("ERROR"));
  EXPECT_EQ(run.textOf("TxtLblName"), "HOME.LBL");
  EXPECT_EQ(fs::file_size(home), std::uintmax_t{2} << 30);
  signalEnds(run);
}

// A sparse file of a terabyte would take many minutes to read: a signal in
// the middle of the Load ends the program as at any other moment.
class EndToEndLongLoad : public EndToEndLinuxFiles, public ::testing::WithParamInterface<int> {};

TEST_P(EndToEndLongLoad, EndsOnASignalInTheMiddleOfTheRead) {
  ProgramRun run([](const TempDir& d) { writeFile(d.file("HOME.LBL"), labelFile({"Jane"})); });
  const std::string home = run.dir().file("HOME.LBL");
  ASSERT_TRUE(run.untilMainWindow());
  clickEntry(run, "HOME.LBL");
  sparseFile(home, off_t{1} << 40);
  std::optional<pid_t> pid = programIn(run.dir().path());
  ASSERT_TRUE(pid.has_value());
  run.click("CmdOk");
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!hasOpen(*pid, home) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(hasOpen(*pid, home)) << "the Load never started";
  signalEnds(run, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndToEndLongLoad, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& row) {
                           return row.param == SIGTERM  ? std::string("SIGTERM")
                                  : row.param == SIGHUP ? std::string("SIGHUP")
                                                        : std::string("SIGINT");
                         });

// Names differ from the files only in case: the file that is there is the
// one asked about, replaced under its own name, and deleted.
TEST_F(EndToEndLinuxFiles, CaseVariantsActOnTheFileThatIsThere) {
  ProgramRun run([](const TempDir& d) {
    writeFile(d.file("HOME.LBL"), labelFile({"old"}));
    writeFile(d.file("vrno.ini"), " 12 \r\n 7 \r\n");
  });
  const std::string home = run.dir().file("HOME.LBL");
  ASSERT_TRUE(run.untilMainWindow());

  // Save "home": the question is asked, and HOME.LBL is replaced.
  run.replaceText("Text1", "new");
  run.replaceText("TxtLblName", "home");
  choose(run, "BtnSave", "Save");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage("File Exists, Over Write?"));
  run.answer("Yes");
  ASSERT_TRUE(run.until([&](const Screen&) { return readFile(home) == labelFile({"new"}); },
                        "HOME.LBL replaced"));
  EXPECT_EQ(namesIn(run.dir().path()), (Names{"HOME.LBL", "vrno.ini"}));

  // Load of the entry, then Delete of "home.lbl": HOME.LBL goes.
  choose(run, "BtnDelete", "Delete");
  run.replaceText("TxtLblName", "home.lbl");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage("Label Will Be Deleted, Are You Sure?"));
  run.answer("Yes");
  ASSERT_TRUE(run.until([&](const Screen&) { return !fs::exists(home); }, "HOME.LBL deleted"));

  // The settings come from vrno.ini and go back into it.
  twoPart(run);
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        return shownText(s, run.main(), "TxtSkipBefore") == "12" &&
               shownText(s, run.main(), "TxtSkipAfter") == "7";
      },
      "12 and 7 in the skip boxes"));
  EXPECT_EQ(namesIn(run.dir().path()), Names{"vrno.ini"});
  signalEnds(run);
}

// Names Save refuses: none, blanks only, and characters no DOS name holds.
struct RefusedName {
  const char* typed;
  const char* message;
};

TEST_F(EndToEndLinuxFiles, NamesThatCouldNotBeFilesAreRefused) {
  const RefusedName rows[] = {
      {"", "Enter a label name under the box marked Label Name"},
      {"   ", "Enter a label name under the box marked Label Name"},
      {"A*", "Highlight the label you need saved, under the box marked: LABLES"},
      {"A?", "Highlight the label you need saved, under the box marked: LABLES"},
      {"A:B", "Highlight the label you need saved, under the box marked: LABLES"},
      {"A<B", "Highlight the label you need saved, under the box marked: LABLES"},
      {"A>B", "Highlight the label you need saved, under the box marked: LABLES"},
      {"A|B", "Highlight the label you need saved, under the box marked: LABLES"},
      {"A\\B", "Highlight the label you need saved, under the box marked: LABLES"},
      {"A\"B", "Highlight the label you need saved, under the box marked: LABLES"},
  };
  ProgramRun run;
  ASSERT_TRUE(run.untilMainWindow());
  choose(run, "BtnSave", "Save");
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("name \"") + row.typed + "\"");
    run.replaceText("TxtLblName", row.typed);
    run.click("CmdOk");
    dismiss(run, row.message);
    EXPECT_TRUE(namesIn(run.dir().path()).empty());
  }
  signalEnds(run);
}

// A name is written in the terminal's character set, and a name from an old
// disk in code page 850 is shown through it and still loads and deletes.
TEST_F(EndToEndLinuxFiles, NamesOnDiskAreInTheLocalesCharacterSet) {
  ProgramRun run([](const TempDir& d) { writeFile(d.file("M\x81ll.LBL"), labelFile({"Alt"})); });
  const std::string oldName = run.dir().file("M\x81ll.LBL");
  ASSERT_TRUE(run.untilMainWindow());

  run.replaceText("Text1", "Grüezi");
  run.replaceText("TxtLblName", "Zürich");
  choose(run, "BtnSave", "Save");
  run.click("CmdOk");
  const std::string saved = run.dir().file("Z\xc3\xbcrich.LBL");
  ASSERT_TRUE(run.until([&](const Screen&) { return fs::exists(saved); }, "Zürich.LBL in UTF-8"));
  EXPECT_TRUE(fileIs(saved, labelFile({"Gr\x81"
                                       "ezi"})));
  EXPECT_EQ(namesIn(run.dir().path()), (Names{"M\x81ll.LBL", "Z\xc3\xbcrich.LBL"}));

  choose(run, "BtnLoad", "Load");
  clickEntry(run, "Müll.LBL");
  run.click("CmdOk");
  ASSERT_TRUE(run.until([&](const Screen& s) { return shownText(s, run.main(), "Text1") == "Alt"; },
                        "the old label loaded"));

  choose(run, "BtnDelete", "Delete");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage("Label Will Be Deleted, Are You Sure?"));
  run.answer("Yes");
  ASSERT_TRUE(run.until([&](const Screen&) { return !fs::exists(oldName); }, "Müll deleted"));
  EXPECT_EQ(namesIn(run.dir().path()), (Names{"VRNO.INI", "Z\xc3\xbcrich.LBL"}));
  signalEnds(run);
}

// A settings file saved by a Linux editor (LF line ends) is read; a value
// entered right after start-up keeps the other stored one.
TEST_F(EndToEndLinuxFiles, AnLfOnlySettingsFileIsReadAndAnEntryKeepsTheOtherValue) {
  ProgramRun run([](const TempDir& d) { writeFile(d.file("VRNO.INI"), " 12 \n 7 \n"); });
  const std::string ini = run.dir().file("VRNO.INI");
  ASSERT_TRUE(run.untilMainWindow());
  twoPart(run);
  ASSERT_TRUE(run.until(
      [&](const Screen& s) {
        return shownText(s, run.main(), "TxtSkipBefore") == "12" &&
               shownText(s, run.main(), "TxtSkipAfter") == "7";
      },
      "12 and 7 in the skip boxes"));
  EXPECT_TRUE(fileIs(ini, " 12 \n 7 \n")) << "reading writes nothing";

  run.click("BtnSkipBefore");
  dismiss(run,
          "Try as is before changing, default settings make work, Type in the number of lines "
          "to skip then click Ok, All changes are saved!!!");
  run.replaceText("TxtSkipBefore", "5");
  run.click("CmdOk");
  ASSERT_TRUE(run.until([&](const Screen&) { return readFile(ini) == " 5 \r\n 7 \r\n"; },
                        "5 and 7 in VRNO.INI"));
  EXPECT_EQ(namesIn(run.dir().path()), Names{"VRNO.INI"});
  signalEnds(run);
}

// Whether the user nobody can start the program at all: not where the build
// tree lies below a directory that only its owner may enter.
bool nobodyCanStartTheProgram() {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
    ::execl(VARNELLO_BINARY, VARNELLO_BINARY, "--version", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// For a user who is not root, a file without write permission is neither
// replaced nor deleted: Save says "Path error.", Delete "Error in deleting
// file", a skip entry "File Access Error"; the values stay in memory.
TEST_F(EndToEndLinuxFiles, ReadOnlyFilesStayAsTheyAreForAUserWhoIsNotRoot) {
  if (::geteuid() != 0 || ::getpwnam("nobody") == nullptr || ::access("/usr/bin/setpriv", X_OK)) {
    GTEST_SKIP() << "needs root and setpriv to run the program as the user nobody";
  }
  if (!nobodyCanStartTheProgram()) {
    GTEST_SKIP() << "the user nobody cannot start " << VARNELLO_BINARY
                 << ": the build tree is not readable by nobody";
  }
  const std::string old = labelFile({"old"});
  TmuxSession::Options asNobody;
  asNobody.launcher = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  ProgramRun run(
      [&](const TempDir& d) {
        ::chmod(d.path().c_str(), 0777);  // the user's own directory
        writeFile(d.file("HOME.LBL"), old);
        writeFile(d.file("VRNO.INI"), " 12 \r\n 7 \r\n");
        ::chmod(d.file("HOME.LBL").c_str(), 0444);
        ::chmod(d.file("VRNO.INI").c_str(), 0444);
      },
      80, 25, {}, asNobody);
  ASSERT_TRUE(run.untilMainWindow());

  run.replaceText("Text1", "new");
  run.replaceText("TxtLblName", "home");
  choose(run, "BtnSave", "Save");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage("File Exists, Over Write?"));
  run.answer("Yes");
  dismiss(run, "Path error.");

  choose(run, "BtnDelete", "Delete");
  run.click("CmdOk");
  ASSERT_TRUE(run.untilMessage("Label Will Be Deleted, Are You Sure?"));
  run.answer("Yes");
  dismiss(run, "Error in deleting file");

  twoPart(run);
  ASSERT_TRUE(
      run.until([&](const Screen& s) { return shownText(s, run.main(), "TxtSkipAfter") == "7"; },
                "7 in the Skip After box"));
  run.click("BtnSkipAfter");
  dismiss(run,
          "Try as is before changing, default settings make work, Type in the number of lines "
          "to skip then click Ok, All changes are saved!!!");
  run.replaceText("TxtSkipAfter", "5");
  run.click("CmdOk");
  dismiss(run, "File Access Error");

  EXPECT_TRUE(fileIs(run.dir().file("HOME.LBL"), old));
  EXPECT_TRUE(fileIs(run.dir().file("VRNO.INI"), " 12 \r\n 7 \r\n"));
  EXPECT_EQ(namesIn(run.dir().path()), (Names{"HOME.LBL", "VRNO.INI"}));
  signalEnds(run);
}

}  // namespace
}  // namespace varnello::e2e
