/*
 * Checks the text file classes and functions against real files: how TextInput splits bytes into
 * lines, list items and integers, how TextOutput writes them and replaces a file, and which error
 * number each failure gives. Input tests put bytes on disk, read them back through TextInput and
 * compare with a table. Output tests look at the directory as well as the content, because new
 * text reaches its final name at close and a leftover temporary would show up as an extra entry.
 * Disk-full cases run in a forked child, which hands its result back as an exit status.
 */
#include "toolkit/devices/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/devices/scratch_dir.h"
#include "toolkit/core/error.h"

namespace varnello {
namespace {

// Each test runs in a fresh empty directory of its own, the current directory.
class TextFileTest : public ScratchDirTest {
 protected:
  // Writes the bytes to IN.TXT, replacing what an earlier call put there, and reads until atEnd.
  // The number of lines is therefore checked along with their text. The default for keep is large
  // enough to cut nothing.
  static std::vector<std::string> lines(const std::string& bytes, std::size_t keep = SIZE_MAX) {
    put("IN.TXT", bytes);
    TextInput in("IN.TXT");
    std::vector<std::string> result;
    while (!in.atEnd()) result.push_back(in.readLine(keep));
    return result;
  }
};

// The error number `action` throws, or none.
std::optional<int> errorOf(const std::function<void()>& action) {
  // Catches Error alone, so an exception of another type escapes and fails the test instead of
  // passing for "no error".
  try {
    action();
  } catch (const Error& e) {
    return e.number();
  }
  return std::nullopt;
}

// Listing /proc/self/fd needs a descriptor of its own, and it is counted too. The result is
// therefore useful for comparing two calls, not as an absolute number.
int openFdCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// bytes and lines are std::string because some cases hold NUL bytes. Such cases need the s suffix:
// a plain literal would end at its first NUL.
struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST_F(TextFileTest, LinesFollowTheDosLineRules) {
  using namespace std::string_literals;
  // In "A\r\r\nB" the first CR ends "A"; the next byte is no LF, so it is left for the following
  // line. The second CR ends an empty line and takes its LF along, and "B" remains. In "A\n\rB\rC"
  // the first CR follows an LF and is text, so the line runs on to the second CR.
  const LineCase cases[] = {
      {"an empty file has no line", "", {}},
      {"CR LF ends lines", "A\r\nB\r\n", {"A", "B"}},
      {"the last line may end without CR", "A\r\nB", {"A", "B"}},
      {"a CR alone ends a line", "A\rB", {"A", "B"}},
      {"an LF alone belongs to the line", "A\n\nB\n", {"A\n\nB\n"}},
      {"a CR right after an LF belongs to the line", "A\n\rB\rC", {"A\n\rB", "C"}},
      {"a CR right after a run of LFs belongs to the line", "A\n\n\rB\r\n", {"A\n\n\rB"}},
      {"only one LF goes with the ending CR", "A\r\n\nB\r\n", {"A", "\nB"}},
      {"the CR after an ending CR ends an empty line", "A\r\r\nB", {"A", "", "B"}},
      {"NUL bytes are dropped", "A\0B\0\r\n"s, {"AB"}},
      {"a NUL between LF and CR changes nothing", "A\n\0\rB\r"s, {"A\n\rB"}},
      {"a file of one NUL is one empty line", "\0"s, {""}},
      {"an empty line", "\r\n", {""}},
      {"two empty lines", "\r\n\r\n", {"", ""}},
      {"a last CR alone", "A\r\n\r", {"A", ""}},
      {"high bytes pass unchanged", "\xff\x80\x1a\r\n", {"\xff\x80\x1a"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lines(c.bytes), c.lines) << c.what;
  }
}

TEST_F(TextFileTest, LineEndsAcrossTheReadBufferAreFound) {
  // These cases meet the buffer's edge only while this equals the amount TextInput reads at a
  // time, so the two must change together.
  const std::size_t block = 64 * 1024;
  std::string full(block - 1, 'x');
  // With 65,535 bytes of text the CR is the last byte of the first block and the LF the first of
  // the second. A reader that forgot the CR between blocks would return "\nB" as the second line.
  EXPECT_EQ(lines(full + "\r\nB"), (std::vector<std::string>{full, "B"})) << "CR last, LF first";
  // Here the LF closes the first block. The CR that opens the second is text only if the reader
  // still knows which byte came before it.
  EXPECT_EQ(lines(full + "\n\rB\r\nC"), (std::vector<std::string>{full + "\n\rB", "C"}))
      << "LF last, CR first";
  std::string two(2 * block + 5, 'y');
  EXPECT_EQ(lines(two + "\r\n"), (std::vector<std::string>{two})) << "a line over three blocks";
}

TEST_F(TextFileTest, KeepLimitsTheLineButConsumesAllOfIt) {
  EXPECT_EQ(lines("ABCDEFG\r\nHI", 3), (std::vector<std::string>{"ABC", "HI"}));
  // Keeping nothing still has to move through the file: two lines give two empty strings, and then
  // atEnd holds.
  EXPECT_EQ(lines("ABCDEFG\r\nHI", 0), (std::vector<std::string>{"", ""}));
  // The four kept bytes are the A and three LFs. The CR comes after the limit is reached but still
  // follows an LF, so it must not end the line. The line runs through BCD to the next CR, and "E"
  // comes second.
  EXPECT_EQ(lines("A\n\n\n\rBCD\rE", 4), (std::vector<std::string>{"A\n\n\n", "E"}));
}

// The closing CR LF does not open another, empty line, so the file is at its end after "A".
TEST_F(TextFileTest, ReadingPastTheEndIsError62) {
  put("IN.TXT", "A\r\n");
  TextInput in("IN.TXT");
  EXPECT_EQ(in.readLine(), "A");
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(errorOf([&] { in.readLine(); }), err::InputPastEndOfFile);
  EXPECT_EQ(errorOf([&] { in.readItem(); }), err::InputPastEndOfFile);
}

struct ItemCase {
  std::string bytes;
  std::vector<std::string> items;
};

TEST_F(TextFileTest, ItemsFollowTheListRules) {
  // Blanks around an item are dropped, and a blank between two items separates them, as does a
  // comma or a line end. Unlike in line reading, an LF alone ends an item: in "1 \r\n\n2" the CR
  // LF ends "1" and the second LF ends an empty item. Two commas in a row likewise enclose an
  // empty item.
  const ItemCase cases[] = {
      {" 3 \r\n 3 \r\n", {"3", "3"}},
      {"12,7", {"12", "7"}},
      {"  1  ,  2  \r\n", {"1", "2"}},
      {"1 2", {"1", "2"}},
      {"1,,2", {"1", "", "2"}},
      {"1\r\n\r\n2", {"1", "", "2"}},
      {"1\r2", {"1", "2"}},
      {"1 x", {"1", "x"}},
      {"-5 \r\n", {"-5"}},
      {"1\n2\n", {"1", "2"}},
      {" 12 \n 7 \n", {"12", "7"}},
      {"1 \r\n\n2", {"1", "", "2"}},
      {"1\n\r\n2", {"1", "", "2"}},
  };
  for (const auto& c : cases) {
    put("IN.TXT", c.bytes);
    TextInput in("IN.TXT");
    std::vector<std::string> items;
    // Reads just as many items as expected. The atEnd check after it then shows that no further
    // item is left.
    for (std::size_t i = 0; i < c.items.size(); ++i) items.push_back(in.readItem());
    EXPECT_EQ(items, c.items) << c.bytes;
    EXPECT_TRUE(in.atEnd()) << c.bytes;
  }
  // Blanks with no separator make no empty item, so there is nothing to return and the read fails.
  put("IN.TXT", "   ");
  TextInput blanks("IN.TXT");
  EXPECT_EQ(errorOf([&] { blanks.readItem(); }), err::InputPastEndOfFile) << "blanks only";
}

// Each case sets one of value and error; the other stays empty.
struct IntegerCase {
  std::string item;
  std::optional<int> value;
  std::optional<int> error;
};

// A whole number outside -32768 to 32767 is an overflow however many digits it has, while text
// that is not entirely a whole number is a type mismatch. "1.5" is not rounded and "5x" is not cut
// down to 5.
TEST_F(TextFileTest, IntegerItemsAreSixteenBitOrFail) {
  const IntegerCase cases[] = {
      {"3", 3, {}},
      {"32767", 32767, {}},
      {"-32768", -32768, {}},
      {"+5", 5, {}},
      {"007", 7, {}},
      {"-0", 0, {}},
      {"32768", {}, err::Overflow},
      {"-32769", {}, err::Overflow},
      {"99999999999999999999999999", {}, err::Overflow},
      {"abc", {}, err::TypeMismatch},
      {"1.5", {}, err::TypeMismatch},
      {"1e2", {}, err::TypeMismatch},
      {"-", {}, err::TypeMismatch},
      {"5x", {}, err::TypeMismatch},
      {"", {}, err::TypeMismatch},
  };
  for (const auto& c : cases) {
    put("IN.TXT", c.item + "\r\n");
    TextInput in("IN.TXT");
    std::optional<int> value;
    // value is assigned only when readInteger returns, so an empty value after an error shows that
    // no number came back.
    std::optional<int> error = errorOf([&] { value = in.readInteger(); });
    EXPECT_EQ(value, c.value) << c.item;
    EXPECT_EQ(error, c.error) << c.item;
  }
}

TEST_F(TextFileTest, LinesAreWrittenWithCrLf) {
  TextOutput out("OUT.TXT");
  out.writeLine("AB");
  out.writeLine("");
  // The length is given because the constructor without one would stop at the leading NUL.
  out.writeLine(std::string("\0\xff", 2));
  out.writeIntegerLine(3);
  out.writeIntegerLine(0);
  out.writeIntegerLine(-5);
  out.writeIntegerLine(32767);
  out.writeIntegerLine(-32768);
  // The magnitude of LLONG_MIN does not fit in a long long, so a writer that negated the number
  // first would overflow.
  out.writeIntegerLine(LLONG_MIN);
  out.close();
  // Numbers carry a trailing blank and, when not negative, a leading blank in the sign's place.
  // The explicit 10 counts AB, the NUL, the high byte and three CR LF pairs.
  EXPECT_EQ(get("OUT.TXT"),
            std::string("AB\r\n\r\n\0\xff\r\n", 10) +
                " 3 \r\n 0 \r\n-5 \r\n 32767 \r\n-32768 \r\n-9223372036854775808 \r\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"OUT.TXT"}));
}

TEST_F(TextFileTest, ALargeFileIsWrittenWhole) {
  std::string line(999, 'z');
  TextOutput out("BIG.TXT");
  for (int i = 0; i < 300; ++i) out.writeLine(line);
  out.close();
  // Each line is 999 characters plus CR LF, 300,300 bytes in all, so a block lost or written twice
  // would change the size.
  EXPECT_EQ(std::filesystem::file_size("BIG.TXT"), 300u * 1001u);
  EXPECT_EQ(lines(get("BIG.TXT")), std::vector<std::string>(300, line));
}

TEST_F(TextFileTest, OutputReplacesTheOldFileOnlyOnClose) {
  put("A.LBL", "OLD");
  {
    TextOutput out("A.LBL");
    out.writeLine("NEW");
    EXPECT_EQ(get("A.LBL"), "OLD") << "not yet closed";
  }
  // The block ended without close, so destroying the object must discard the new text and its
  // temporary.
  EXPECT_EQ(get("A.LBL"), "OLD") << "dropped without close";
  EXPECT_EQ(entries(), (std::vector<std::string>{"A.LBL"}));
  TextOutput out("A.LBL");
  out.writeLine("NEW");
  out.close();
  EXPECT_EQ(get("A.LBL"), "NEW\r\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"A.LBL"}));
}

// 0604 is a mode that a usual umask would not produce, so finding it afterwards means it was
// carried over from the old file.
TEST_F(TextFileTest, ReplacingKeepsThePermissionsNewFilesFollowTheUmask) {
  put("KEEP.TXT", "OLD");
  ::chmod("KEEP.TXT", 0604);
  TextOutput keep("KEEP.TXT");
  keep.close();
  struct stat st {};
  ASSERT_EQ(::stat("KEEP.TXT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);

  // A new file gets 0666 without the umask bits: 0666 less 027 is 0640. The umask belongs to the
  // whole process and is put back before the next ASSERT can leave the test.
  mode_t old = ::umask(027);
  TextOutput fresh("NEW.TXT");
  fresh.close();
  ::umask(old);
  ASSERT_EQ(::stat("NEW.TXT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TextFileTest, AFailedFileIsNeverReportedAsSaved) {
  TextOutput out("A.TXT");
  out.close();
  // Writing after a successful close is a bad file number; after a failed write the original
  // failure is repeated instead, as AfterAFailedWriteTheFileStaysFailed checks.
  EXPECT_EQ(errorOf([&] { out.writeLine("x"); }), err::BadFileNameOrNumber) << "closed";
  EXPECT_EQ(errorOf([&] { out.close(); }), std::nullopt) << "closing twice is harmless";
}

TEST_F(TextFileTest, MissingFilesAre53) {
  EXPECT_EQ(errorOf([] { TextInput in("NONE.LBL"); }), err::FileNotFound);
  EXPECT_EQ(errorOf([] { DeleteFile("NONE.LBL"); }), err::FileNotFound);
}

TEST_F(TextFileTest, DeleteTakesTheNameLiterally) {
  put("A.LBL", "a");
  put("B.LBL", "b");
  // The pattern is an acceptable name that no file has, hence "not found" and not "bad name".
  EXPECT_EQ(errorOf([] { DeleteFile("*.LBL"); }), err::FileNotFound);
  EXPECT_EQ(errorOf([] { DeleteFile("?.LBL"); }), err::FileNotFound);
  EXPECT_EQ(entries(), (std::vector<std::string>{"A.LBL", "B.LBL"}));
  DeleteFile("A.LBL");
  EXPECT_EQ(entries(), (std::vector<std::string>{"B.LBL"}));
}

TEST_F(TextFileTest, ADirectoryInTheFilesPlaceIs75AndStaysAsItWas) {
  std::filesystem::create_directory("D.LBL");
  put("D.LBL/inside", "x");
  EXPECT_EQ(errorOf([] { TextInput in("D.LBL"); }), err::PathFileAccessError);
  EXPECT_EQ(errorOf([] { TextOutput out("D.LBL"); }), err::PathFileAccessError);
  EXPECT_EQ(errorOf([] { DeleteFile("D.LBL"); }), err::PathFileAccessError);
  // "." and ".." count as directories here, not as malformed names, so they give 75 and not 64.
  EXPECT_EQ(errorOf([] { TextInput in("."); }), err::PathFileAccessError);
  EXPECT_EQ(errorOf([] { TextOutput out(".."); }), err::PathFileAccessError);
  EXPECT_EQ(entries(), (std::vector<std::string>{"D.LBL"}));
  EXPECT_EQ(get("D.LBL/inside"), "x");
}

TEST_F(TextFileTest, BadNamesAre64AndTouchNothing) {
  using namespace std::string_literals;
  const std::string tooLong(NAME_MAX + 1, 'N');
  // The name with a NUL inside would reach a C call as plain "A", so it has to be refused before
  // that.
  const std::string names[] = {"", "a/b", "/etc/passwd", "../x", "x/", "A\0B"s, tooLong};
  for (const auto& name : names) {
    EXPECT_EQ(errorOf([&] { TextInput in(name); }), err::BadFileName) << name;
    EXPECT_EQ(errorOf([&] { TextOutput out(name); }), err::BadFileName) << name;
    EXPECT_EQ(errorOf([&] { DeleteFile(name); }), err::BadFileName) << name;
  }
  EXPECT_TRUE(entries().empty());
}

// A directory that takes the file's place while it is being written makes
// the rename fail: the directory stays, and no temporary is left beside it.
TEST_F(TextFileTest, ADirectoryThatAppearsBeforeCloseIs75AndNoTemporaryIsLeft) {
  TextOutput out("A.LBL");
  out.writeLine("NEW");
  // The directory is made after the constructor has run; made earlier, the constructor itself
  // would already fail with 75.
  std::filesystem::create_directory("A.LBL");
  put("A.LBL/inside", "x");
  EXPECT_EQ(errorOf([&] { out.close(); }), err::PathFileAccessError);
  EXPECT_FALSE(out.isOpen());
  EXPECT_EQ(entries(), (std::vector<std::string>{"A.LBL"}));
  EXPECT_EQ(get("A.LBL/inside"), "x");
}

TEST_F(TextFileTest, TheLongestNameWorks) {
  // A temporary named by adding to this name would exceed NAME_MAX, so saving must cope with a
  // name that leaves no room for a suffix.
  const std::string longest(NAME_MAX, 'L');
  TextOutput out(longest);
  out.writeLine("x");
  out.close();
  EXPECT_EQ(get(longest), "x\r\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{longest}));
}

TEST_F(TextFileTest, AFifoIsNoFileToReadAndIsNeverOpened) {
  ASSERT_EQ(::mkfifo("PIPE.LBL", 0644), 0);
  // A blocking open of a FIFO for reading waits for a writer. There is none here, so a reader that
  // opened first and checked later would hang the test.
  EXPECT_EQ(errorOf([] { TextInput in("PIPE.LBL"); }), err::BadFileMode);
}

// The current directory removed under the program: the only way a plain name
// can meet a missing directory.
TEST_F(TextFileTest, AMissingDirectoryIs76ForOutput) {
  std::filesystem::create_directory("GONE");
  std::filesystem::current_path("GONE");
  ::rmdir("../GONE");
  // The same missing directory gives different numbers: output cannot create its file there, while
  // input merely finds no such file.
  EXPECT_EQ(errorOf([] { TextOutput out("A.LBL"); }), err::PathNotFound);
  EXPECT_EQ(errorOf([] { TextInput in("A.LBL"); }), err::FileNotFound);
  std::filesystem::current_path("..");
  EXPECT_TRUE(entries().empty());
}

struct ErrnoCase {
  int errnoValue;
  int number;
};

TEST(FileErrorNumberTest, EveryErrnoHasANumberWithAMessage) {
  // Zero stands for an errno without an entry of its own and gets 75. The numbers are written out
  // so that a changed err constant shows up here.
  const ErrnoCase cases[] = {
      {ENOENT, 53}, {ENOTDIR, 76}, {ENAMETOOLONG, 64}, {EINVAL, 64},  {EACCES, 75}, {EPERM, 75},
      {EISDIR, 75}, {EBUSY, 75},   {EROFS, 75},        {ETXTBSY, 75}, {ENOSPC, 61}, {EDQUOT, 61},
      {EFBIG, 61},  {EIO, 71},     {ELOOP, 75},        {EMFILE, 75},  {EILSEQ, 64}, {0, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileErrorNumber(c.errnoValue), c.number) << "errno " << c.errnoValue;
  }
}

// limit is the largest file size in bytes the child may write; lines is how many lines of 1,001
// bytes it tries.
struct DiskFullCase {
  const char* what;
  rlim_t limit;
  int lines;
};

// A file size limit makes the disk full for real: writes beyond it fail with
// EFBIG once SIGXFSZ is ignored. The child process carries the limit.
TEST_F(TextFileTest, ADiskFullWriteIs61AndLeavesTheOldFileAsItWas) {
  const DiskFullCase cases[] = {
      {"the last write, at close", 100, 10},
      {"in the middle, while writing", 100 * 1024, 300},
  };
  const std::string old = "OLD CONTENT\r\n";
  for (const auto& c : cases) {
    put("A.LBL", old);
    // The hard limit is lowered too, and an unprivileged process cannot raise it again, so only a
    // child may carry it. The child leaves through _exit, which skips the fixture's cleanup of the
    // directory the parent still examines.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{c.limit, c.limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // Stays 0 if nothing fails, which the parent then reports as a mismatch. An exit status
      // keeps only eight bits, enough for 61.
      int number = 0;
      try {
        // Declared inside the try so that its destructor has run before _exit, which would not
        // call it.
        TextOutput out("A.LBL");
        for (int i = 0; i < c.lines; ++i) out.writeLine(std::string(999, 'z'));
        out.close();
      } catch (const Error& e) {
        number = e.number();
      }
      ::_exit(number);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(status), err::DiskFull) << c.what;
    EXPECT_EQ(get("A.LBL"), old) << c.what;
    EXPECT_EQ(entries(), (std::vector<std::string>{"A.LBL"})) << c.what;
  }
}

TEST_F(TextFileTest, AfterAFailedWriteTheFileStaysFailed) {
  put("A.LBL", "OLD");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // This object is still alive at _exit and its destructor never runs, so the failed close must
    // itself have removed the temporary for the parent to find A.LBL alone.
    TextOutput out("A.LBL");
    out.writeLine(std::string(100, 'z'));
    std::optional<int> first = errorOf([&] { out.close(); });
    std::optional<int> again = errorOf([&] { out.close(); });
    std::optional<int> write = errorOf([&] { out.writeLine("x"); });
    ::_exit(first == 61 && again == 61 && write == 61 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(get("A.LBL"), "OLD");
  EXPECT_EQ(entries(), (std::vector<std::string>{"A.LBL"}));
}

TEST_F(TextFileTest, NoFileStaysOpen) {
  put("A.LBL", "A\r\nB\r\n");
  std::filesystem::create_directory("D");
  int before = openFdCount();
  {
    TextInput in("A.LBL");
    in.readLine();
    in.close();
    EXPECT_FALSE(in.isOpen());
    // Checked while the object still exists, so it is close and not the destructor that released
    // the descriptor.
    EXPECT_EQ(openFdCount(), before) << "after close";
  }
  // An object whose constructor throws gets no destructor call, so a descriptor opened before the
  // failure has to be released on the way out.
  errorOf([] { TextInput in("NONE"); });
  errorOf([] { TextInput in("D"); });
  errorOf([] { TextOutput out("D"); });
  {
    TextOutput out("B.LBL");
    out.writeLine("x");
    out.close();
    EXPECT_EQ(openFdCount(), before) << "after close of output";
  }
  { TextOutput dropped("C.LBL"); }
  EXPECT_EQ(openFdCount(), before);
}

// What a save killed between naming its temporary and the rename left is
// swept: our own regular files of a temporary's name, older than the age
// given; anything else, and a temporary a save may be writing now, stays.
TEST_F(TextFileTest, LeftTemporariesOlderThanTheAgeAreRemoved) {
  struct Entry {
    const char* name;
    enum { File, Directory, Link } kind;
    int secondsOld;
    bool removed;
  };
  // A match needs a leading dot, a name, ".tmp" and exactly six letters or digits. ".tmpAb12Cd"
  // has no name before ".tmp". The 61-second entry lies just past the one-minute age, and the
  // 10-second one is spared for its age alone.
  const Entry entries_[] = {
      {".HOME.LBL.tmpAb12Cd", Entry::File, 120, true},
      {".VRNO.INI.tmpZZZZZZ", Entry::File, 3600, true},
      {".x.tmp000000", Entry::File, 61, true},
      {".WORK.LBL.tmpAb12Cd", Entry::File, 10, false},  // a save going on now
      {".HOME.LBL.tmpAb12C", Entry::File, 120, false},   // five letters
      {".HOME.LBL.tmpAb-2Cd", Entry::File, 120, false},  // not of the alphabet
      {"HOME.LBL.tmpAb12Cd", Entry::File, 120, false},   // no leading dot
      {".HOME.LBL.tmp.Ab12Cd", Entry::File, 120, false},
      {".tmpAb12Cd", Entry::File, 120, false},
      {"HOME.LBL", Entry::File, 120, false},
      {".OLD.LBL.tmpAb12Cd", Entry::Directory, 120, false},
      {".LINK.LBL.tmpAb12Cd", Entry::Link, 120, false},
  };
  for (const Entry& e : entries_) {
    if (e.kind == Entry::File) put(e.name, "x");
    if (e.kind == Entry::Directory) {
      ASSERT_EQ(::mkdir(e.name, 0700), 0) << e.name;
    }
    if (e.kind == Entry::Link) {
      ASSERT_EQ(::symlink("HOME.LBL", e.name), 0) << e.name;
    }
    // The age is set after creation, which stamps the current time. Without AT_SYMLINK_NOFOLLOW
    // the link's target would be dated instead, and the link would survive for being new rather
    // than for being a link.
    const timespec times[2] = {{::time(nullptr) - e.secondsOld, 0},
                               {::time(nullptr) - e.secondsOld, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, e.name, times, AT_SYMLINK_NOFOLLOW), 0) << e.name;
  }
  RemoveLeftTemporaries(std::chrono::minutes(1));
  std::vector<std::string> left;
  for (const Entry& e : entries_) {
    if (!e.removed) left.push_back(e.name);
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(entries(), left);
}

}  // namespace
}  // namespace varnello
