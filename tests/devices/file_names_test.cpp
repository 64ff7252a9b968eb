#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/devices/scratch_dir.h"
#include "toolkit/core/error.h"
#include "toolkit/devices/text_file.h"

namespace varnello {
namespace {

using Names = std::vector<std::string>;

std::optional<int> errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.number();
  }
  return std::nullopt;
}

void save(const std::string& name, const std::string& line) {
  TextOutput out(name);
  out.writeLine(line);
  out.close();
}

class FileNamesTest : public ScratchDirTest {};

// The locale of these tests is UTF-8, as the program's terminal sets it.
class LocaleNames : public FileNamesTest {
 protected:
  void SetUp() override {
    FileNamesTest::SetUp();
    old_ = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  void TearDown() override {
    std::setlocale(LC_CTYPE, old_.c_str());
    FileNamesTest::TearDown();
  }

 private:
  std::string old_;
};

// Which file a name stands for among names that differ only in case.
struct CaseRow {
  const char* what;
  Names onDisk;
  const char* name;
  const char* resolved;
};

std::ostream& operator<<(std::ostream& out, const CaseRow& row) { return out << row.what; }

class NameResolution : public LocaleNames, public ::testing::WithParamInterface<CaseRow> {};

TEST_P(NameResolution, TakesTheExactNameElseTheFirstCaseVariantInListOrder) {
  for (const auto& name : GetParam().onDisk) put(name, name);
  EXPECT_EQ(ResolveFileName(GetParam().name), GetParam().resolved);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameResolution,
    ::testing::Values(
        CaseRow{"no file: the name itself", {}, "home.LBL", "home.LBL"},
        CaseRow{"the exact name", {"HOME.LBL"}, "HOME.LBL", "HOME.LBL"},
        CaseRow{"another case", {"HOME.LBL"}, "home.lbl", "HOME.LBL"},
        CaseRow{"mixed case", {"home.lbl"}, "Home.LBL", "home.lbl"},
        CaseRow{"the exact one of two", {"HOME.LBL", "home.lbl"}, "home.lbl", "home.lbl"},
        CaseRow{"the first of two in list order", {"home.lbl", "HOME.lbl"}, "Home.LBL", "HOME.lbl"},
        CaseRow{"accented capitals too",
                {"\xc3\x9c"
                 "BER.LBL"},
                "\x81"
                "ber.lbl",
                "\xc3\x9c"
                "BER.LBL"},
        CaseRow{"a hidden file is another name", {".HOME.LBL"}, "HOME.LBL", "HOME.LBL"}));

TEST_F(LocaleNames, ACodePage850NameIsWrittenInTheLocalesCharacterSet) {
  save("Z\x81rich.LBL", "x");  // 0x81 is u with diaeresis
  EXPECT_EQ(entries(), Names{"Z\xc3\xbcrich.LBL"});
  EXPECT_EQ(ResolveFileName("Z\x81rich.LBL"), "Z\xc3\xbcrich.LBL");
  EXPECT_EQ(ResolveFileName("Z\x9arich.lbl"), "Z\xc3\xbcrich.LBL") << "U with diaeresis";
  TextInput in("Z\x81rich.LBL");
  EXPECT_EQ(in.readLine(), "x");
}

TEST_F(LocaleNames, ANameFromAnOldDiskIsFoundByItsCodePage850Bytes) {
  put("Z\x81rich.LBL", "old\r\n");  // not UTF-8
  EXPECT_EQ(ResolveFileName("Z\x81rich.LBL"), "Z\x81rich.LBL");
  TextInput in("Z\x81rich.LBL");
  EXPECT_EQ(in.readLine(), "old");
  in.close();
  DeleteFile("Z\x81rich.LBL");
  EXPECT_TRUE(entries().empty());
}

TEST_F(LocaleNames, ANameTheLocaleCannotHoldIsABadFileName) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  EXPECT_EQ(errorOf([] { save("Z\x81rich.LBL", "x"); }), err::BadFileName);
  EXPECT_TRUE(entries().empty());
}

// Characters no DOS file name holds: every operation refuses them before it
// touches the disk, and Delete finds no such file, also where one exists.
TEST_F(FileNamesTest, CharactersDosRefusedAreBadFileNames) {
  const char* names[] = {"A*.LBL",  "A?.LBL",  "A:.LBL",    "A<.LBL",  "A>.LBL",   "A|.LBL",
                         "A\\.LBL", "A\".LBL", "A\x01.LBL", "A\t.LBL", "A\x7f.LBL"};
  for (const std::string name : names) {
    put(name, "made outside");
    EXPECT_EQ(errorOf([&] { save(name, "x"); }), err::BadFileName) << name;
    EXPECT_EQ(errorOf([&] { TextInput in(name); }), err::BadFileName) << name;
    EXPECT_EQ(errorOf([&] { DeleteFile(name); }), err::FileNotFound) << name;
    EXPECT_EQ(get(name), "made outside") << name;
    std::filesystem::remove(name);
  }
  put("A.LBL", "a");
  EXPECT_EQ(errorOf([] { DeleteFile("*.LBL"); }), err::FileNotFound);
  EXPECT_EQ(entries(), Names{"A.LBL"});
}

TEST_F(FileNamesTest, DeleteAndSaveFindTheFileInAnotherCase) {
  put("HOME.LBL", "old\r\n");
  save("home.LBL", "new");
  EXPECT_EQ(entries(), Names{"HOME.LBL"});
  EXPECT_EQ(get("HOME.LBL"), "new\r\n");
  DeleteFile("home.lbl");
  EXPECT_TRUE(entries().empty());
}

// Entries that are no regular file are refused before they are opened: no
// read waits for a FIFO's writer or runs through a device.
struct NotAFileRow {
  const char* what;
  std::function<void()> make;  // makes X.LBL
  int number;
};

TEST_F(FileNamesTest, ReadingRefusesWhatIsNoRegularFile) {
  const NotAFileRow rows[] = {
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("X.LBL", 0644), 0); }, err::BadFileMode},
      {"a link to /dev/zero", [] { std::filesystem::create_symlink("/dev/zero", "X.LBL"); },
       err::BadFileMode},
      {"a link to /dev/null", [] { std::filesystem::create_symlink("/dev/null", "X.LBL"); },
       err::BadFileMode},
      {"a directory", [] { std::filesystem::create_directory("X.LBL"); }, err::PathFileAccessError},
      {"a dangling link", [] { std::filesystem::create_symlink("NOWHERE", "X.LBL"); },
       err::FileNotFound},
  };
  for (const auto& row : rows) {
    row.make();
    EXPECT_EQ(errorOf([] { TextInput in("X.LBL"); }), row.number) << row.what;
    std::filesystem::remove("X.LBL");
  }
}

TEST_F(FileNamesTest, AFifoWithAWriterIsRefusedAndItsWriterSeesNoReader) {
  ASSERT_EQ(::mkfifo("X.LBL", 0644), 0);
  // An endless writer waiting for a reader to come.
  pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    int fd = ::open("X.LBL", O_WRONLY);
    std::string block(4096, 'y');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    ::_exit(0);
  }
  EXPECT_EQ(errorOf([] { TextInput in("X.LBL"); }), err::BadFileMode);
  // The writer is still waiting: the FIFO was never opened for reading.
  int status = 0;
  EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0);
  ::kill(writer, SIGKILL);
  ::waitpid(writer, &status, 0);
}

// A save killed in the middle: the new file had no name yet, so nothing is
// left beside the old one.
TEST_F(FileNamesTest, ASaveKilledBeforeItEndsLeavesNoTemporaryFile) {
  put("HOME.LBL", "old\r\n");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TextOutput out("HOME.LBL");
    out.writeLine(std::string(200000, 'n'));  // some of it is on disk already
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(entries(), Names{"HOME.LBL"});
  EXPECT_EQ(get("HOME.LBL"), "old\r\n");
}

// Where a file system cannot make unnamed files, a killed save leaves a named
// temporary: the next save of the same file removes such leftovers of ours
// and nothing else.
TEST_F(FileNamesTest, TheNextSaveRemovesItsOwnStaleTemporariesOnly) {
  put("HOME.LBL", "old\r\n");
  put(".HOME.LBL.tmpAb12Cd", "stale");
  put(".HOME.LBL.tmpZZZZZZ", "stale");
  put(".WORK.LBL.tmpAb12Cd", "another label's");
  put(".HOME.LBL.tmpAb12", "not our pattern");
  put(".HOME.LBL.tmpAb-2Cd", "not our pattern");
  std::filesystem::create_directory(".HOME.LBL.tmpDirect");
  save("HOME.LBL", "new");
  EXPECT_EQ(entries(), (Names{".HOME.LBL.tmpAb-2Cd", ".HOME.LBL.tmpAb12", ".HOME.LBL.tmpDirect",
                              ".WORK.LBL.tmpAb12Cd", "HOME.LBL"}));
  EXPECT_EQ(get("HOME.LBL"), "new\r\n");
}

// A long file is read a block at a time with the stop check between blocks,
// so a signal can end a read of any length; the check's throw ends the read
// and closes the file.
TEST_F(FileNamesTest, TheStopCheckRunsBetweenBlocksAndEndsTheRead) {
  {
    std::FILE* f = std::fopen("BIG.LBL", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(f), 64 << 20), 0);  // 64 MiB of NULs, one line
    std::fclose(f);
  }
  struct Stop {};
  int checks = 0;
  TextInput in("BIG.LBL", TextInput::Names::CurrentDirectory, [&] {
    if (++checks == 100) throw Stop{};
  });
  EXPECT_THROW(in.readLine(40), Stop);
  EXPECT_EQ(checks, 100);

  int all = 0;
  TextInput whole("BIG.LBL", TextInput::Names::CurrentDirectory, [&] { ++all; });
  EXPECT_EQ(whole.readLine(40), "") << "NULs are dropped";
  EXPECT_TRUE(whole.atEnd());
  EXPECT_GE(all, 64 * 1024 / 64) << "one check per block of at most 64 KiB";
}

// An item of a list of numbers that is longer than any number can be stops
// the reading there.
TEST_F(FileNamesTest, AnItemLongerThanTheLimitIsAnOverflow) {
  const std::pair<std::string, std::optional<int>> rows[] = {
      {" 12 \r\n", std::nullopt},
      {std::string(20, ' ') + "12" + std::string(20, ' ') + "\r\n", std::nullopt},
      {std::string(100, '1') + "\r\n", err::Overflow},
      {std::string(100, ' ') + "1\r\n", err::Overflow},
      {"1" + std::string(100, ' ') + "\r\n", err::Overflow},
  };
  for (const auto& [bytes, number] : rows) {
    put("IN.TXT", bytes);
    TextInput in("IN.TXT");
    EXPECT_EQ(errorOf([&] { in.readItem(64); }), number) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace varnello
