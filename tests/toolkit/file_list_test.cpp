/*
 * Checks how files are listed by pattern, first through listMatchingFiles and then through the
 * FileListBox that a TestWindow holds. The fixture gives each test an empty temporary directory
 * and makes it the current one, so files made there are what "." and the list box see. The list
 * box tests set a pattern, change the directory or the highlight, and compare entries, highlight,
 * scroll position and recorded clicks. The working directory and the locale belong to the whole
 * process, so both are put back afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/toolkit/test_window.h"

namespace varnello {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using testing::TestWindow;

// A fresh directory that the test works in, as the program works in the
// current directory.
class FileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "varnello-files-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so templ must be writable and holds the real
    // name only after this call.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leave the directory before deleting it, so that the process is not left in one that no
    // longer exists.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next listing.
  void file(const std::string& name) { std::ofstream(dir_ / name) << "x"; }

  fs::path dir_;
  fs::path previous_;
};

TEST_F(FileListTest, ListsMatchingRegularFilesCaseBlindAndSorted) {
  for (const char* name :
       {"b.lbl", "A.LBL", "c.Lbl", "a.lbl", "notes.txt", "x.lbl.bak", ".hidden.lbl", "aa.lblx"}) {
    file(name);
  }
  // These four names all fit "*.lbl", so only the kind of entry decides. The directory, the pipe
  // and the dangling link stay out, while link.lbl is listed because it leads to a regular file.
  fs::create_directory(dir_ / "dir.lbl");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.lbl").c_str(), 0600), 0);
  fs::create_symlink("b.lbl", dir_ / "link.lbl");
  fs::create_symlink("missing", dir_ / "dangling.lbl");

  struct Case {
    std::string pattern;
    Names names;
  };
  const std::vector<Case> cases = {
      {"*.LBL", {"A.LBL", "a.lbl", "b.lbl", "c.Lbl", "link.lbl"}},
      {"*.lbl", {"A.LBL", "a.lbl", "b.lbl", "c.Lbl", "link.lbl"}},
      {"?.LBL", {"A.LBL", "a.lbl", "b.lbl", "c.Lbl"}},
      {"??.LBL*", {"aa.lblx"}},
      {"NOTES.TXT", {"notes.txt"}},
      {"*", {"A.LBL", "a.lbl", "aa.lblx", "b.lbl", "c.Lbl", "link.lbl", "notes.txt", "x.lbl.bak"}},
      {"*.*.*", {"x.lbl.bak"}},
      {"", {}},
      {" ", {}},
      {"../*", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("pattern \"" + c.pattern + "\"");
    EXPECT_EQ(listMatchingFiles(dir_.string(), c.pattern), c.names);
    EXPECT_EQ(listMatchingFiles(".", c.pattern), c.names);
  }
}

// Names on disk are in the locale's character set (UTF-8 here); the list shows
// them as the program holds names, in code page 850.
TEST_F(FileListTest, ListsNamesDecodedFromTheLocaleAsCodePage850) {
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string old = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  file("Z\xc3\xbcrich.LBL");  // made by any Linux program
  file("M\x81nchen.LBL");     // from an old disk: 0x81 is no UTF-8
  file("\xe6\x97\xa5.LBL");   // no character of code page 850
  file("A\tB.LBL");           // a control character
  // The literal is split because B and E are hex digits and would otherwise be read as part of the
  // \x escape.
  file(
      "\xc3\x9c"
      "BER.LBL");  // a capital U with diaeresis
  // The UTF-8 pair c3 bc becomes the single byte 81, while the stray 81 in the second name is kept
  // as it is. Byte order then gives M (4d), Z (5a), 9a. The names with the tab and with the
  // character outside the code page are dropped.
  EXPECT_EQ(listMatchingFiles(".", "*.LBL"), (Names{"M\x81nchen.LBL", "Z\x81rich.LBL",
                                                    "\x9a"
                                                    "BER.LBL"}))
      << "in the order of code page 850, as DOS sorts";
  EXPECT_EQ(listMatchingFiles(".",
                              "\x81"
                              "BER.LBL"),
            Names{"\x9a"
                  "BER.LBL"})
      << "accented letters match in either case";
  std::setlocale(LC_CTYPE, old.c_str());
}

TEST_F(FileListTest, AMissingDirectoryListsNothing) {
  EXPECT_TRUE(listMatchingFiles((dir_ / "nowhere").string(), "*").empty());
}

TEST_F(FileListTest, ThePatternListsTheCurrentDirectoryAnew) {
  file("one.lbl");
  TestWindow w;
  FileListBox& list = w.list();
  EXPECT_TRUE(list.entries().empty()) << "the test layout's pattern is empty";
  list.setPattern("*.LBL");
  EXPECT_EQ(list.entries(), (Names{"one.lbl"}));
  file("two.lbl");
  EXPECT_EQ(list.entries(), (Names{"one.lbl"})) << "the list is read only when Pattern is set";
  list.setPattern("*.LBL");
  EXPECT_EQ(list.entries(), (Names{"one.lbl", "two.lbl"}));
}

TEST_F(FileListTest, TheHighlightStaysAcrossRelistsWhileTheNameIsListed) {
  file("b.lbl");
  file("c.lbl");
  TestWindow w;
  FileListBox& list = w.list();
  list.setPattern("*.LBL");
  list.setFileName("c.lbl");
  EXPECT_EQ(list.selectedIndex(), 1);
  file("a.lbl");
  list.setPattern("*.LBL");
  EXPECT_EQ(list.fileName(), "c.lbl");
  // The highlight follows the name, not the row: a.lbl sorts in front and moves c.lbl from 1 to 2.
  EXPECT_EQ(list.selectedIndex(), 2);
  fs::remove(dir_ / "c.lbl");
  list.setPattern("*.LBL");
  EXPECT_EQ(list.fileName(), "");
  EXPECT_EQ(list.selectedIndex(), -1);
  // Neither setting the name, relisting nor losing the highlight counts as a click.
  EXPECT_TRUE(w.clicks.empty());
}

TEST_F(FileListTest, ChooseRaisesClickAndSetFileNameDoesNot) {
  file("a.lbl");
  file("b.lbl");
  TestWindow w;
  FileListBox& list = w.list();
  list.setPattern("*.LBL");
  list.setFileName("b.lbl");
  list.setFileName("");
  EXPECT_TRUE(w.clicks.empty());
  EXPECT_EQ(list.fileName(), "");
  list.choose(1);
  EXPECT_EQ(w.clicks, (Names{"File1"}));
  EXPECT_EQ(list.fileName(), "b.lbl");
  list.choose(5);
  EXPECT_EQ(w.clicks.size(), 1u) << "no entry there";
}

TEST_F(FileListTest, ScrollsWithinItsRowsAndKeepsTheHighlightInView) {
  for (int i = 0; i < 10; ++i) file(testing::numberedName(i));
  TestWindow w;
  FileListBox& list = w.list();  // 6 rows high with its border: 4 entries show
  list.setPattern("*.LBL");
  EXPECT_EQ(list.visibleRows(), 4);
  list.scrollBy(3);
  EXPECT_EQ(list.topIndex(), 3);
  list.scrollBy(100);
  // Ten entries with four showing put the last top row at 10 - 4 = 6, so larger steps stop there.
  EXPECT_EQ(list.topIndex(), 6);
  list.scrollBy(-100);
  EXPECT_EQ(list.topIndex(), 0);
  list.choose(9);
  // Entry 9 becomes the bottom row, 9 - 3 = 6; entry 2 then lies above the view and becomes the
  // top row.
  EXPECT_EQ(list.topIndex(), 6);
  list.choose(2);
  EXPECT_EQ(list.topIndex(), 2);
  EXPECT_EQ(list.selectedIndex(), 2) << "scrolling leaves the highlight";
}

}  // namespace
}  // namespace varnello
