/*
 * Tests the Load, Save, Clear and Delete commands as a user meets them. A test puts label files on
 * disk, sets a name or a highlight, queues the message boxes it expects, presses a command, and
 * then compares boxes, tones, window fields and directory contents. The boxes are queued before
 * the press because their answers are needed while the command runs. The parameterised suites run
 * one body over rows of answers or names. DeriveLabelFileName is also called directly, to pin down
 * the cutting rule that the Save tests reach through the window.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "storage/label_file_name.h"
#include "tests/mainwin/storage_window_fixture.h"

namespace varnello {
namespace {

using Names = std::vector<std::string>;

// Equal in value to DeleteQuestionTone, so a comparison cannot tell the two apart; the separate
// names only say which event a test means.
const Tone LoadFailureTone{200, 1.0};
const Tone DeleteQuestionTone{200, 1.0};
const Tone DeleteFailureTone{200, 0.3};

// Shared by the unnamed label, which is refused before any question, and by the DeleteThatFails
// rows where no file has the given name.
constexpr const char* DeleteHint =
    "Highlight the label you need deleted, under the box marked: LABLES";

class LoadLabel : public StorageWindowTest {};

// An emptied label has two forms: the ten text boxes hold empty strings, while each buffer line
// holds forty blanks. Both are checked, because the boxes and the buffer are separate stores.
TEST_F(LoadLabel, WithNothingHighlightedEmptiesTheBoxesBeforeItAsks) {
  typeLabel({"Jane Doe", "12 Elm St"});
  expectBox("OOPS!");
  pressOk();  // Load is selected at start-up
  EXPECT_EQ(boxTexts(), Names{"Highlight a file name in the box labeled DIR *.LBL"});
  EXPECT_EQ(tones(), Tones{WarningTone});
  EXPECT_EQ(labelTexts(), Names(10, ""));
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(buffer().line(n), std::string(40, ' '));
}

// The highlight is made while the file still exists, so the list goes on offering a name that is
// gone. The text typed before the press is lost even though the load fails, but the label name
// stays.
TEST_F(LoadLabel, OfAFileRemovedAfterTheListWasReadSaysFileNotFound) {
  put("HOME.LBL", labelFile({"Jane Doe"}));
  highlight("HOME.LBL");
  std::filesystem::remove("HOME.LBL");
  typeLabel({"typed"});
  expectBox("ERROR");
  pressOk();
  EXPECT_EQ(tones(), Tones{LoadFailureTone});
  EXPECT_EQ(boxTexts(), Names{"File not found."});
  EXPECT_EQ(labelTexts(), Names(10, ""));
  EXPECT_EQ(w().TxtLblName.text(), "HOME.LBL");
}

TEST_F(LoadLabel, OfADirectoryNamedLikeALabelSaysPathError) {
  // A plain file has to stand here first so that the name can be highlighted; the directory takes
  // its place afterwards. The message then differs from the one for a missing file.
  put("A.LBL", "");
  highlight("A.LBL");
  std::filesystem::remove("A.LBL");
  std::filesystem::create_directory("A.LBL");
  expectBox("ERROR");
  pressOk();
  EXPECT_EQ(tones(), Tones{LoadFailureTone});
  EXPECT_EQ(boxTexts(), Names{"Path error."});
}

// The three records cover each length case: a short line is padded to forty characters, leading
// and trailing blanks are kept, and fifty characters are cut to forty. The seven lines that the
// file lacks come out as forty blanks, not as empty strings.
TEST_F(LoadLabel, ShowsEveryLineFortyCharactersLongAndTakesTheName) {
  const std::string fifty(50, 'x');
  put("HOME.LBL", "Jane Doe\r\n  12 Elm St  \r\n" + fifty + "\r\n");
  highlight("HOME.LBL");
  // The highlighted entry decides what is loaded, so this text must neither redirect the load nor
  // survive it.
  w().TxtLblName.setText("typed over");
  pressOk();
  Names expected(10, std::string(40, ' '));
  expected[0] = pad40("Jane Doe");
  expected[1] = pad40("  12 Elm St  ");
  expected[2] = std::string(40, 'x');
  EXPECT_EQ(labelTexts(), expected);
  EXPECT_EQ(w().TxtLblName.text(), "HOME.LBL");
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_TRUE(tones().empty());
}

class SaveLabel : public StorageWindowTest {};

TEST_F(SaveLabel, OfANewLabelWritesTheTenRecordsAndListsTheFileAtOnce) {
  w().TxtLblName.setText("HOME");
  typeLabel({"Jane Doe", "", " 12 Elm St "});
  run(w().BtnSave);
  EXPECT_EQ(get("HOME.LBL"), labelFile({"Jane Doe", "", " 12 Elm St "}));
  // Ten records of forty characters, each with a two-byte line end, make 10 * 42 = 420 bytes.
  EXPECT_EQ(get("HOME.LBL").size(), 420u);
  EXPECT_EQ(entries(), Names{"HOME.LBL"});  // no temporary left behind
  // The list shows the new file without the test touching File1, so the save itself has to bring
  // the list up to date.
  EXPECT_EQ(w().File1.entries(), Names{"HOME.LBL"});
  EXPECT_EQ(w().TxtLblName.text(), "HOME.LBL");
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_TRUE(tones().empty());
}

TEST_F(SaveLabel, OfAnEmptyLabelWritesFortyBlanksPerRecord) {
  w().TxtLblName.setText("BLANK");
  typeLabel(Names(10, ""));
  run(w().BtnSave);
  EXPECT_EQ(get("BLANK.LBL"), labelFile({}));
}

// One reply to the overwrite question; writes tells whether the new text must replace the old
// file.
struct OverwriteCase {
  const char* answer;
  int result;
  bool writes;
};

// GoogleTest prints a parameter through this operator, so a failing row is named by its answer
// instead of by raw bytes.
std::ostream& operator<<(std::ostream& out, const OverwriteCase& c) { return out << c.answer; }

class SaveOverAnExistingFile : public StorageWindowTest,
                               public ::testing::WithParamInterface<OverwriteCase> {};

// HOME.TXT is typed but HOME.LBL is on disk, so the question appears only if the existence check
// uses the derived name. No and Cancel must both leave the old bytes in place.
TEST_P(SaveOverAnExistingFile, AsksAndWritesOnlyOnYes) {
  const std::string old = labelFile({"old label"});
  put("HOME.LBL", old);
  w().TxtLblName.setText("HOME.TXT");
  typeLabel({"new label"});
  expectBox("WARNING", GetParam().result);
  run(w().BtnSave);
  // Stops the test here when the count is wrong, because the next lines index the first box.
  ASSERT_EQ(backend().boxesShown().size(), 1u);
  EXPECT_EQ(backend().boxesShown()[0].text, "File Exists, Over Write?");
  EXPECT_EQ(backend().boxesShown()[0].style, msgbox::YesNoCancelDefaultNo);
  EXPECT_EQ(tones(), Tones{WarningTone});
  EXPECT_EQ(get("HOME.LBL"), GetParam().writes ? labelFile({"new label"}) : old);
  EXPECT_EQ(entries(), Names{"HOME.LBL"});
  EXPECT_EQ(w().TxtLblName.text(), "HOME.LBL");  // the derived name stays
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveOverAnExistingFile,
                         ::testing::Values(OverwriteCase{"No", msgbox::No, false},
                                           OverwriteCase{"Cancel", msgbox::Cancel, false},
                                           OverwriteCase{"Yes", msgbox::Yes, true}));

// Each label name, saved through the window: the file it gives, or the
// message (and its title) that refuses it.
struct NameCase {
  // Typed into the name box as it stands; a refused name must still be there, unchanged, after the
  // press.
  const char* labelName;
  const char* fileName;  // "" when refused
  const char* message;
  const char* title;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) {
  return out << '"' << c.labelName << '"';
}

// The name is cut at the first dot or blank among its first seven characters, or after six
// characters if there is none, and then gets .LBL. MYLABEL has no such mark and becomes
// MYLABE.LBL, while ABCDEF.LBL has its dot in seventh place and keeps all six letters. Only the
// exact spelling NONAME.LBL counts as unnamed: NONAME and noname.lbl are saved. A name of blanks
// alone is unnamed too, but a leading dot, or a blank before other text, leaves nothing to cut and
// gets the other message.
const NameCase kNames[] = {
    {"HOME", "HOME.LBL", "", ""},
    {"HOME.LBL", "HOME.LBL", "", ""},
    {"HOME.TXT", "HOME.LBL", "", ""},
    {"MYLABEL", "MYLABE.LBL", "", ""},
    {"MYLABEL.LBL", "MYLABE.LBL", "", ""},
    {"ABCDEF.LBL", "ABCDEF.LBL", "", ""},
    {"A B", "A.LBL", "", ""},
    {"NONAME", "NONAME.LBL", "", ""},
    {"noname.lbl", "noname.LBL", "", ""},
    {"", "", "Enter a label name under the box marked Label Name", "What happened?"},
    {"   ", "", "Enter a label name under the box marked Label Name", "What happened?"},
    {"NONAME.LBL", "", "Enter a label name under the box marked Label Name", "What happened?"},
    {".X", "", "Enter a Filename!, under the Box Marked: Label Name", "ERROR"},
    {" HOME", "", "Enter a Filename!, under the Box Marked: Label Name", "ERROR"},
};

class SaveLabelName : public StorageWindowTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SaveLabelName, GivesTheDosNameOrItsMessage) {
  const NameCase& c = GetParam();
  w().TxtLblName.setText(c.labelName);
  // An empty fileName marks a refused row. A box is queued for those rows only, since an accepted
  // name must raise none.
  if (*c.fileName == '\0') expectBox(c.title);
  run(w().BtnSave);
  if (*c.fileName != '\0') {
    // The derived name replaces the typed one in the window, so a later command works with the
    // name that is really on disk.
    EXPECT_EQ(w().TxtLblName.text(), c.fileName);
    EXPECT_EQ(get(c.fileName), labelFile({}));
    EXPECT_EQ(entries(), Names{c.fileName});
    EXPECT_TRUE(boxTexts().empty());
  } else {
    EXPECT_EQ(boxTexts(), Names{c.message});
    EXPECT_EQ(tones(), Tones{WarningTone});
    EXPECT_EQ(w().TxtLblName.text(), c.labelName);
    EXPECT_TRUE(entries().empty()) << "nothing is written";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveLabelName, ::testing::ValuesIn(kNames));

TEST(DeriveLabelFileName, CutsAtTheFirstDotOrBlankOfTheFirstSevenCharacters) {
  // The blank is the seventh character, just inside the range searched, so the cut falls there.
  EXPECT_EQ(DeriveLabelFileName("ABCDEF ").fileName, "ABCDEF.LBL");
  // The dot is the eighth character, outside the range, so the name is cut after six letters and
  // the G is lost.
  EXPECT_EQ(DeriveLabelFileName("ABCDEFG.").fileName, "ABCDEF.LBL");
  EXPECT_EQ(DeriveLabelFileName("AB.CD EF").fileName, "AB.LBL");
  EXPECT_EQ(DeriveLabelFileName("A").fileName, "A.LBL");
  // A dot alone cuts to nothing and counts as a missing name, whereas the single blank below
  // counts as unnamed. The window shows a different message and title for each outcome.
  EXPECT_EQ(DeriveLabelFileName(".").outcome, LabelFileName::Outcome::MissingName);
  EXPECT_EQ(DeriveLabelFileName(" ").outcome, LabelFileName::Outcome::Unnamed);
  EXPECT_EQ(DeriveLabelFileName(" X").outcome, LabelFileName::Outcome::MissingName);
  EXPECT_EQ(DeriveLabelFileName("NONAME.LBL").outcome, LabelFileName::Outcome::Unnamed);
}

// The directory exists, so a plain write to sub/X.LBL could succeed; the refusal must come from
// the name itself. Unlike the refusals in kNames, this one comes after the derived name has been
// put in the box, so sub/X is left as sub/X.LBL.
TEST_F(SaveLabel, OfANameThatWouldLeaveTheDirectoryIsABadFileNameAndTouchesNothing) {
  std::filesystem::create_directory("sub");
  w().TxtLblName.setText("sub/X");
  expectBox("ERROR");
  run(w().BtnSave);
  EXPECT_EQ(boxTexts(), Names{"Highlight the label you need saved, under the box marked: LABLES"});
  EXPECT_EQ(tones(), Tones{WarningTone});
  EXPECT_EQ(w().TxtLblName.text(), "sub/X.LBL");
  EXPECT_TRUE(std::filesystem::is_empty("sub"));
  EXPECT_EQ(entries(), Names{"sub"});
}

// Path error is the sole box: a directory of that name does not lead to the overwrite question,
// although something called HOME.LBL exists.
TEST_F(SaveLabel, OverADirectoryOfThatNameSaysPathErrorAndLeavesItAlone) {
  std::filesystem::create_directory("HOME.LBL");
  w().TxtLblName.setText("HOME");
  expectBox("ERROR");
  run(w().BtnSave);
  EXPECT_EQ(boxTexts(), Names{"Path error."});
  EXPECT_EQ(tones(), Tones{WarningTone});
  EXPECT_TRUE(std::filesystem::is_directory("HOME.LBL"));
  EXPECT_EQ(w().File1.entries(), Names{}) << "the list is not read again";
}

// A real fault in the middle of the write: a child process whose file size
// limit stops the new file after 100 of its 420 bytes.
TEST_F(SaveLabel, ThatFailsInTheMiddleLeavesTheOldFileAsItWasAndSaysDiskFull) {
  const std::string old = labelFile({"old label", "old street"});
  put("HOME.LBL", old);
  w().TxtLblName.setText("HOME");
  typeLabel({"new label"});

  // Resource limits belong to a process, so the limit is set in a child and the test runner keeps
  // its own. Test failures recorded in the child would not reach the parent either, so the child
  // reports through its exit code: 0 as expected, 1 wrong boxes or tones, 2 limit not set, 3
  // exception.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 100 bytes. With SIGXFSZ ignored, a write past the limit returns
    // an error instead of killing the child, which lets the command report it.
    rlimit limit{100, 100};
    // The child leaves through _exit, which runs no destructors or exit handlers, so it neither
    // tears down the fixture nor goes on to further tests.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    expectBox("WARNING", msgbox::Yes);
    expectBox("ERROR");
    // An exception must not travel up into the copy of the test runner that the child inherited.
    try {
      run(w().BtnSave);
    } catch (...) {
      ::_exit(3);
    }
    // Two warning tones are expected, one for the question and one for the failure. allBoxesShown
    // also catches a queued box that never came up.
    bool reported = boxTexts() == Names{"File Exists, Over Write?", "Disk full."} &&
                    tones() == Tones{WarningTone, WarningTone} && backend().allBoxesShown();
    ::_exit(reported ? 0 : 1);
  }
  int status = 0;
  // The directory is examined only after the child has ended. A child killed by a signal has no
  // exit code, hence the WIFEXITED check before the code is read.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child did not see Disk full. after the question";
  EXPECT_EQ(get("HOME.LBL"), old);
  EXPECT_EQ(entries(), Names{"HOME.LBL"}) << "no temporary file is left";
}

class ClearLabel : public StorageWindowTest {};

// Clear resets the window only: the file on disk and the stored label buffer must come through
// untouched.
TEST_F(ClearLabel, EmptiesNameBoxesAndHighlightAndArmsLoadWithoutLoading) {
  put("HOME.LBL", labelFile({"Jane Doe"}));
  highlight("HOME.LBL");
  typeLabel({"Jane Doe", "12 Elm St"});
  // Gives the buffer a text that differs from the boxes, so that a Clear which also wiped or
  // refilled the buffer would show.
  storeLine(buffer(), 1, "kept");
  run(w().BtnClear);
  EXPECT_EQ(w().File1.fileName(), "");
  EXPECT_EQ(w().TxtLblName.text(), "NONAME.LBL");
  // Load is selected and the OK caption follows it, yet no box has appeared, which shows that
  // Clear did not run Load itself.
  EXPECT_TRUE(w().BtnLoad.value());
  EXPECT_EQ(w().CmdOk.caption(), "&Load");
  EXPECT_EQ(labelTexts(), Names(10, ""));
  EXPECT_EQ(buffer().line(1), pad40("kept"));
  EXPECT_EQ(get("HOME.LBL"), labelFile({"Jane Doe"}));
  EXPECT_TRUE(boxTexts().empty());

  // Load runs at the next press, and nothing is highlighted now.
  expectBox("OOPS!");
  pressOk();
  EXPECT_EQ(boxTexts(), Names{"Highlight a file name in the box labeled DIR *.LBL"});
}

class DeleteLabel : public StorageWindowTest {};

// No name is set, so the command meets the one the window starts with. It must stop at the hint,
// without the question or its tone.
TEST_F(DeleteLabel, OfTheUnnamedLabelAsksNothing) {
  expectBox("ERROR");
  run(w().BtnDelete);
  EXPECT_EQ(boxTexts(), Names{DeleteHint});
  EXPECT_EQ(tones(), Tones{WarningTone});
}

// One reply to the delete question; deletes tells whether the file must be gone afterwards.
struct DeleteAnswer {
  const char* answer;
  int result;
  bool deletes;
};

std::ostream& operator<<(std::ostream& out, const DeleteAnswer& c) { return out << c.answer; }

class DeleteAnswered : public StorageWindowTest,
                       public ::testing::WithParamInterface<DeleteAnswer> {};

// A second label, WORK.LBL, shows that just the named file goes. After Yes the list is up to date
// and the name falls back to NONAME.LBL; after No or Cancel the name stays.
TEST_P(DeleteAnswered, DeletesOnlyOnYesAndThenForgetsTheName) {
  put("HOME.LBL", labelFile({"Jane Doe"}));
  put("WORK.LBL", labelFile({"Acme"}));
  highlight("HOME.LBL");
  typeLabel({"on screen"});
  expectBox("LOOK OUT!!!", GetParam().result);
  run(w().BtnDelete);
  ASSERT_EQ(backend().boxesShown().size(), 1u);
  EXPECT_EQ(backend().boxesShown()[0].text, "Label Will Be Deleted, Are You Sure?");
  EXPECT_EQ(backend().boxesShown()[0].style, msgbox::YesNoCancelDefaultNo);
  EXPECT_EQ(tones(), Tones{DeleteQuestionTone});
  // Holds for all three answers: deleting the file does not clear the label text on the screen.
  EXPECT_EQ(labelTexts()[0], "on screen");
  if (GetParam().deletes) {
    EXPECT_EQ(entries(), Names{"WORK.LBL"});
    EXPECT_EQ(w().File1.entries(), Names{"WORK.LBL"});
    EXPECT_EQ(w().TxtLblName.text(), "NONAME.LBL");
  } else {
    EXPECT_EQ(entries(), (Names{"HOME.LBL", "WORK.LBL"}));
    EXPECT_EQ(w().TxtLblName.text(), "HOME.LBL");
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteAnswered,
                         ::testing::Values(DeleteAnswer{"No", msgbox::No, false},
                                           DeleteAnswer{"Cancel", msgbox::Cancel, false},
                                           DeleteAnswer{"Yes", msgbox::Yes, true}));

// Names that the delete refuses after the question: the message that follows
// the delete failure tone.
struct DeleteFailure {
  // Put into the name box directly, since several of these names could not be highlighted in the
  // list.
  const char* name;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const DeleteFailure& c) {
  return out << '"' << c.name << '"';
}

class DeleteThatFails : public StorageWindowTest,
                        public ::testing::WithParamInterface<DeleteFailure> {};

// The answer is Yes in each row, so the refusal comes after the question and adds a second tone.
// A.LBL and B.LBL are there for the wildcard rows to match: if *.LBL or ?.LBL were expanded, the
// directory check would fail. sub/X.LBL exists as well, so its row is not simply a missing file.
TEST_P(DeleteThatFails, ReportsAfterTheFailureToneAndKeepsTheName) {
  put("A.LBL", labelFile({}));
  put("B.LBL", labelFile({}));
  std::filesystem::create_directory("sub");
  put("sub/X.LBL", labelFile({}));
  w().File1.setPattern("*.LBL");
  w().TxtLblName.setText(GetParam().name);
  expectBox("LOOK OUT!!!", msgbox::Yes);
  expectBox("ERROR");
  run(w().BtnDelete);
  EXPECT_EQ(tones(), (Tones{DeleteQuestionTone, DeleteFailureTone}));
  EXPECT_EQ(boxTexts(), (Names{"Label Will Be Deleted, Are You Sure?", GetParam().message}));
  EXPECT_EQ(w().TxtLblName.text(), GetParam().name);
  EXPECT_EQ(entries(), (Names{"A.LBL", "B.LBL", "sub"}));
  EXPECT_TRUE(std::filesystem::exists("sub/X.LBL"));
}

// Wildcards and a missing file get the hint; an empty name, a path and a directory get the general
// error. The empty name still reaches the question, unlike NONAME.LBL.
INSTANTIATE_TEST_SUITE_P(Names, DeleteThatFails,
                         ::testing::Values(DeleteFailure{"*.LBL", DeleteHint},
                                           DeleteFailure{"?.LBL", DeleteHint},
                                           DeleteFailure{"C.LBL", DeleteHint},
                                           DeleteFailure{"", "Error in deleting file"},
                                           DeleteFailure{"sub/X.LBL", "Error in deleting file"},
                                           DeleteFailure{"sub", "Error in deleting file"}));

// Save would turn HOME into HOME.LBL, but Delete uses the text as it stands. With both files
// present, adding the extension would remove the wrong one.
TEST_F(DeleteLabel, TakesTheNameLiterallyWithoutAddingTheExtension) {
  put("HOME", "plain");
  put("HOME.LBL", labelFile({}));
  w().TxtLblName.setText("HOME");
  expectBox("LOOK OUT!!!", msgbox::Yes);
  run(w().BtnDelete);
  EXPECT_EQ(entries(), Names{"HOME.LBL"});
  EXPECT_EQ(w().TxtLblName.text(), "NONAME.LBL");
}

}  // namespace
}  // namespace varnello
