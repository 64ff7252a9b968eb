/*
 * Runs Save, Delete, Load and the skip settings against real files and checks how they cope with
 * Linux permissions, letter case, line ends and special files. Tests about permissions prepare the
 * files first, then act in a forked child that has dropped to the user nobody, and the parent
 * looks at the directory afterwards. Message boxes are announced with `expectBox` before the
 * action that raises them. Tests that go through several cases call `TearDown` and `SetUp`
 * themselves to start each case afresh.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/mainwin/storage_window_fixture.h"

namespace varnello {
namespace {

using Names = std::vector<std::string>;

// Title of the box that choosing a skip option brings up, so it is expected before the click on
// that option.
constexpr const char* OptionTitle =
    "Make changes if second part of the label is not printing correctly!";
const Tone LoadFailureTone{200, 1.0};

class LinuxFiles : public StorageWindowTest {
 protected:
  // Runs `check` in a child process as the user nobody, so that file
  // permissions hold as they do for any user (the tests run as root). The
  // child's window is this one, copied by fork. False with a reason when the
  // child failed; the test is skipped where no user can be dropped to.
  ::testing::AssertionResult asNobody(const std::function<bool()>& check) {
    const passwd* nobody = ::getpwnam("nobody");
    // `check` is not run in this case; the word "skipped" in the result is the only trace of that.
    if (::geteuid() != 0 || nobody == nullptr) return ::testing::AssertionSuccess() << "skipped";
    // The child must be able to write the directory, as the user can.
    ::chmod(".", 0777);
    pid_t child = ::fork();
    if (child < 0) return ::testing::AssertionFailure() << "fork";
    // The child has to leave through `_exit` on every path. Returning or throwing would carry on
    // the test run in a second process, and a plain `exit` would run the exit handlers and flush
    // the output buffers copied from the parent.
    if (child == 0) {
      // The order matters: once `setuid` has given up root, the process may no longer change its
      // groups. Status 2 marks a failed drop, 3 an exception and 1 a check that returned false.
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
          ::setuid(nobody->pw_uid) != 0) {
        ::_exit(2);
      }
      bool ok = false;
      try {
        // Boxes expected inside `check` are known to the child's copy of the back end alone, so
        // the child has to confirm that they appeared.
        ok = check() && backend().allBoxesShown();
      } catch (...) {
        ::_exit(3);
      }
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // `status` is the raw value from `waitpid`, so a child killed by a signal fails here too. The
    // message below prints it undecoded: exit status 1 shows as 256.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the child as nobody ended with status " << status;
  }
  void skipUnlessRoot() {
    if (::geteuid() != 0 || ::getpwnam("nobody") == nullptr) {
      GTEST_SKIP() << "needs root to drop to the user nobody";
    }
  }
};

TEST_F(LinuxFiles, SaveOverAReadOnlyLabelSaysPathErrorAndTheFileStays) {
  skipUnlessRoot();
  const std::string old = labelFile({"old"});
  put("HOME.LBL", old);
  ::chmod("HOME.LBL", 0444);
  ASSERT_EQ(::chown("HOME.LBL", 65534, 65534), 0);
  w().TxtLblName.setText("home");
  typeLabel({"new"});
  // The overwrite is agreed to first and the write fails after it, hence two boxes in this order.
  // Their texts are compared inside the child, since the parent's window never shows them.
  EXPECT_TRUE(asNobody([&] {
    expectBox("WARNING", msgbox::Yes);
    expectBox("ERROR");
    run(w().BtnSave);
    return boxTexts() == Names{"File Exists, Over Write?", "Path error."};
  }));
  // Memory is separate after the fork but the directory is shared, so the parent can check the
  // outcome on disk.
  EXPECT_EQ(get("HOME.LBL"), old);
  EXPECT_EQ(entries(), Names{"HOME.LBL"});
}

// Linux asks for write permission on the directory, not on the file, when a file is removed, and
// `asNobody` has opened the directory to everyone. The refusal therefore has to come from the
// program's own look at the file.
TEST_F(LinuxFiles, DeleteOfAReadOnlyLabelSaysErrorInDeletingAndTheFileStays) {
  skipUnlessRoot();
  put("HOME.LBL", labelFile({"old"}));
  ::chmod("HOME.LBL", 0444);
  w().TxtLblName.setText("HOME.LBL");
  EXPECT_TRUE(asNobody([&] {
    expectBox("LOOK OUT!!!", msgbox::Yes);
    expectBox("ERROR");
    run(w().BtnDelete);
    return boxTexts() == Names{"Label Will Be Deleted, Are You Sure?", "Error in deleting file"};
  }));
  EXPECT_EQ(entries(), Names{"HOME.LBL"});
}

// The pair of values goes from 12 and 7 as read to 12 and 5 after the entry, and Default then sets
// SkipAfter to 3. Both writes fail with a box of their own, yet each change stands in memory while
// the file keeps its bytes.
TEST_F(LinuxFiles, AReadOnlySettingsFileIsNotReplacedAndTheValuesStayInMemory) {
  skipUnlessRoot();
  put("VRNO.INI", " 12 \r\n 7 \r\n");
  ::chmod("VRNO.INI", 0444);
  EXPECT_TRUE(asNobody([&] {
    expectBox(OptionTitle);
    expectBox("ERROR");  // the entry's write
    expectBox("ERROR");  // Default's write
    click(w().Btn2Part);
    bool loaded = w().TxtSkipBefore.text() == "12" && w().TxtSkipAfter.text() == "7";
    click(w().BtnSkipAfter);
    w().TxtSkipAfter.setText("5");
    pressOk();
    bool kept = settings().SkipBefore == 12 && settings().SkipAfter == 5;
    run(w().BtnDefault);
    return loaded && kept && settings().SkipAfter == 3 &&
           boxTexts() == Names{
                             "Try as is before changing, default settings make work, Type in "
                             "the number of lines to skip then click Ok, All changes are saved!!!",
                             "File Access Error", "File Access Error"};
  }));
  EXPECT_EQ(get("VRNO.INI"), " 12 \r\n 7 \r\n");
  EXPECT_EQ(entries(), Names{"VRNO.INI"});
}

// A failed read gives 3 and 3 without any box. As the file is writable, storing those defaults
// would succeed and destroy the 12 and 7, which the last check rules out.
TEST_F(LinuxFiles, AnUnreadableSettingsFileIsNeverOverwrittenWithTheDefaults) {
  skipUnlessRoot();
  put("VRNO.INI", " 12 \r\n 7 \r\n");
  ::chmod("VRNO.INI", 0200);  // the user may write it, not read it
  ASSERT_EQ(::chown("VRNO.INI", 65534, 65534), 0);
  EXPECT_TRUE(asNobody([&] {
    // Load is already selected at start-up and a click on it would raise nothing, so another
    // option is chosen first.
    click(w().BtnSave);
    click(w().BtnLoad);
    return settings().SkipBefore == 3 && settings().SkipAfter == 3 &&
           w().TxtSkipBefore.text() == "3" && boxTexts().empty();
  }));
  EXPECT_EQ(get("VRNO.INI"), " 12 \r\n 7 \r\n");
}

// The settings file is found in any case and written back under its own name.
TEST_F(LinuxFiles, ASettingsFileInLowerCaseIsReadAndWrittenUnderItsName) {
  put("vrno.ini", " 12 \r\n 7 \r\n");
  click(w().Btn2Part);
  EXPECT_EQ(w().TxtSkipBefore.text(), "12");
  expectBox(OptionTitle);
  click(w().BtnSkipBefore);
  w().TxtSkipBefore.setText("9");
  pressOk();
  EXPECT_EQ(entries(), Names{"vrno.ini"});
  // Only the first value was entered; the 7 is written back as it was read.
  EXPECT_EQ(get("vrno.ini"), " 9 \r\n 7 \r\n");
}

struct SettingsRow {
  const char* what;
  std::string bytes;
  const char* before;
  const char* after;
  // True where the file gives no usable values and is replaced by the defaults.
  bool rewritten;
};

TEST_F(LinuxFiles, SettingsFilesAreReadHoweverTheirLinesEnd) {
  // The last two rows begin with a line of 1 << 20, that is 1048576, characters. Neither line
  // yields a number, and then the good 7 on the second line is not used either: both values become
  // 3.
  const SettingsRow rows[] = {
      {"CR LF", " 12 \r\n 7 \r\n", "12", "7", false},
      {"LF only", " 12 \n 7 \n", "12", "7", false},
      {"LF only without blanks", "12\n7\n", "12", "7", false},
      {"a first line far longer than any number", std::string(1 << 20, '1') + "\r\n 7 \r\n", "3",
       "3", true},
      {"a first line of blanks only", std::string(1 << 20, ' ') + "\r\n 7 \r\n", "3", "3", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Ends the previous case, or the start made by the test framework, so that settings already
    // loaded do not carry over into this row.
    TearDown();
    SetUp();
    put("VRNO.INI", row.bytes);
    click(w().Btn2Part);
    EXPECT_EQ(w().TxtSkipBefore.text(), row.before);
    EXPECT_EQ(w().TxtSkipAfter.text(), row.after);
    EXPECT_EQ(get("VRNO.INI"), row.rewritten ? " 3 \r\n 3 \r\n" : row.bytes);
  }
}

// What stands under a listed name by the time Load runs: never read, the
// message of a bad file, the label boxes left empty.
TEST_F(LinuxFiles, LoadOfAListedNameThatIsNoLongerAFileSaysBadFileMode) {
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero never comes to an end,
  // so a Load that read either of them would hang instead of failing.
  const std::function<void()> makers[] = {
      [] { ASSERT_EQ(::mkfifo("HOME.LBL", 0644), 0); },
      [] { std::filesystem::create_symlink("/dev/zero", "HOME.LBL"); },
  };
  for (const auto& make : makers) {
    TearDown();
    SetUp();
    put("HOME.LBL", labelFile({"Jane"}));
    // Highlighted while it is still a regular file; the name stays chosen when the file is swapped
    // for something else below.
    highlight("HOME.LBL");
    std::filesystem::remove("HOME.LBL");
    make();
    // Gives the boxes some text, so that finding them empty at the end shows that the failed Load
    // cleared them.
    typeLabel({"typed"});
    expectBox("ERROR");
    pressOk();
    EXPECT_EQ(boxTexts(), Names{"Bad file mode."});
    EXPECT_EQ(tones(), Tones{LoadFailureTone});
    EXPECT_EQ(labelTexts(), Names(10, ""));
  }
}

TEST_F(LinuxFiles, SaveAndDeleteOfACaseVariantActOnTheFileThatIsThere) {
  const std::string old = labelFile({"old"});
  put("OVER.LBL", old);
  // In lower case and without an extension, the name must still meet OVER.LBL: the overwrite
  // question appears and no second file is created beside it.
  w().TxtLblName.setText("over");
  typeLabel({"new"});
  expectBox("WARNING", msgbox::Yes);
  run(w().BtnSave);
  EXPECT_EQ(boxTexts(), Names{"File Exists, Over Write?"});
  EXPECT_EQ(entries(), Names{"OVER.LBL"});
  EXPECT_EQ(get("OVER.LBL"), labelFile({"new"}));

  w().TxtLblName.setText("over.lbl");
  expectBox("LOOK OUT!!!", msgbox::Yes);
  run(w().BtnDelete);
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(w().TxtLblName.text(), "NONAME.LBL");
}

TEST_F(LinuxFiles, ANameWithACharacterDosRefusedIsNotSaved) {
  // The last name is split into two literals because a hex escape takes in every hex digit that
  // follows: written in one piece, \x01B would be the single character 0x1B.
  for (const char* name : {"A*B", "A?B", "A:B", "A<B", "A>B", "A|B", "A\\B", "A\"B",
                           "A\x01"
                           "B"}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    w().TxtLblName.setText(name);
    expectBox("ERROR");
    run(w().BtnSave);
    EXPECT_EQ(boxTexts(),
              Names{"Highlight the label you need saved, under the box marked: LABLES"});
    EXPECT_TRUE(entries().empty());
  }
}

}  // namespace
}  // namespace varnello
