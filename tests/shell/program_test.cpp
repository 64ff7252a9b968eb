/*
 * Runs the whole program without a screen or a real printer: clicks and keys go in through the
 * headless back end, and the tests look at windows, printed bytes, tones and files. A test calls
 * start, hands input to the back end and then calls run, which works through that input and
 * returns when none is left. Input can be added and run again on the same program, and the windows
 * and the count of Exit presses carry over from one run to the next.
 */
#include "shell/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/devices/scratch_dir.h"
#include "toolkit/testing/headless_backend.h"
#include "toolkit/testing/memory_printer_target.h"
#include "toolkit/testing/recording_speaker.h"

namespace varnello {
namespace {

// The whole program on the headless back end, in a fresh current directory.
class ProgramTest : public ScratchDirTest {
 protected:
  // The program is destroyed before the base class tears down the scratch directory, while the
  // back end, printer and speaker it was built on still exist.
  void TearDown() override {
    program_.reset();
    ScratchDirTest::TearDown();
  }
  Program& start() {
    program_ = std::make_unique<Program>(backend_, printer_, speaker_);
    return *program_;
  }
  // The order of a directory listing is unspecified, so comparing the result with a fixed list
  // works for one file at most; with more, sort the names first.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
      names.push_back(e.path().filename().string());
    return names;
  }

  // The order matters: printer_ takes the address of target_, and program_ comes last so that it
  // is destroyed before the objects it was given.
  HeadlessBackend backend_;
  MemoryPrinterTarget target_;
  PrinterStream printer_{&target_};
  RecordingSpeaker speaker_;
  std::unique_ptr<Program> program_;
};

TEST_F(ProgramTest, StartUpShowsOnlyTheMainWindowModallyAndTouchesNoFile) {
  Program& p = start();
  p.run();  // no input: the modal show returns at once

  EXPECT_TRUE(p.main.form.visible());
  EXPECT_FALSE(p.fonts.form.visible());
  EXPECT_FALSE(p.help.form.visible());
  EXPECT_EQ(p.desktop.modalForm(), &p.main.form);
  EXPECT_FALSE(p.desktop.ended());
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(target_.bytes().empty());
  EXPECT_TRUE(speaker_.tones.empty());
  // The help window was created first, then the font window, then the main one.
  ASSERT_EQ(p.desktop.forms().size(), 3u);
  EXPECT_EQ(p.desktop.forms()[0]->name(), "vrhelp");
  EXPECT_EQ(p.desktop.forms()[1]->name(), "Frmfonts");
  EXPECT_EQ(p.desktop.forms()[2]->name(), "Vrfrmed");
  EXPECT_EQ(backend_.row(0).find("Varnello") != std::string::npos, true);
}

// Each case is a sequence of presses; the program has ended afterwards or not.
struct ExitCase {
  const char* name;
  std::vector<const char*> presses;  // control names of the main window
  bool ended;
};

class ExitTest : public ProgramTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, EndsOnTheSecondCountedPressOfExit) {
  Program& p = start();
  for (const char* name : GetParam().presses) {
    // The name must belong to a control of the main window, since the result of find is
    // dereferenced.
    backend_.click(*p.main.form.find(name));
  }
  int code = p.run();
  EXPECT_EQ(p.desktop.ended(), GetParam().ended) << GetParam().name;
  if (GetParam().ended) {
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(p.main.form.visible());
  } else {
    EXPECT_TRUE(p.main.form.visible());
  }
}

// After BtnPrint the next press of CmdExit cancels and is not counted. So BtnPrint, CmdExit,
// CmdExit leaves the count at 1 and the program running, while CmdExit, BtnPrint, CmdExit, CmdExit
// counts 1, cancels, then counts 2 and ends. The tests are named by index because a test name may
// not contain the blanks of these descriptions.
INSTANTIATE_TEST_SUITE_P(
    Presses, ExitTest,
    ::testing::Values(
        ExitCase{"the first press changes nothing", {"CmdExit"}, false},
        ExitCase{"the second press ends", {"CmdExit", "CmdExit"}, true},
        ExitCase{"a Cancel press is never counted", {"BtnPrint", "CmdExit", "CmdExit"}, false},
        ExitCase{"the first press stays counted across Cancel",
                 {"CmdExit", "BtnPrint", "CmdExit", "CmdExit"},
                 true},
        ExitCase{
            "Cancel then two presses ends", {"BtnPrint", "CmdExit", "CmdExit", "CmdExit"}, true}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

TEST_F(ProgramTest, TheFirstPressOfExitChangesNothingOnTheScreen) {
  Program& p = start();
  p.run();
  // The focus is put on the button and drawn before the screen is copied; otherwise the click
  // itself could move the focus and make the two screens differ.
  p.main.form.setFocus(p.main.CmdExit);
  p.desktop.refresh();
  const CellGrid before = backend_.screen();
  backend_.click(p.main.CmdExit);
  p.run();
  EXPECT_EQ(p.ExitPressCount, 1);
  EXPECT_TRUE(speaker_.tones.empty());
  EXPECT_TRUE(backend_.boxesShown().empty());
  EXPECT_TRUE(backend_.screen() == before);
}

TEST_F(ProgramTest, WindowSwitchesKeepTheMainWindowAndTheExitCount) {
  Program& p = start();
  // This press makes the count 1, and it has to outlast both window switches below.
  backend_.click(p.main.CmdExit);
  backend_.click(p.main.Text1);
  backend_.type("12 Oak St.");
  backend_.click(p.main.BtnPrint);
  backend_.click(p.main.TxtHowMany);
  backend_.type("3");
  backend_.click(p.main.BtnHelp);
  backend_.click(p.main.CmdOk);
  p.run();
  // The modal show has returned with the first switch; events go on.
  ASSERT_TRUE(p.help.form.visible());
  EXPECT_FALSE(p.main.form.visible());
  EXPECT_EQ(p.desktop.modalForm(), nullptr);

  backend_.click(p.help.Command1);
  p.desktop.run();
  ASSERT_TRUE(p.main.form.visible());
  EXPECT_FALSE(p.help.form.visible());
  EXPECT_EQ(p.main.Text1.text(), "12 Oak St. ");
  EXPECT_EQ(p.main.TxtHowMany.text(), "3");
  // Print is still chosen on return, and so the two buttons keep the captions that go with it.
  EXPECT_TRUE(p.main.BtnPrint.value());
  EXPECT_EQ(p.main.CmdOk.caption(), "&Print");
  EXPECT_EQ(p.main.CmdExit.caption(), "&Cancel");

  backend_.click(p.main.BtnFontMenu);
  backend_.click(p.main.CmdOk);
  p.desktop.run();
  ASSERT_TRUE(p.fonts.form.visible());
  backend_.click(p.fonts.CmdExitFont);
  p.desktop.run();
  ASSERT_TRUE(p.main.form.visible());
  EXPECT_EQ(p.ExitPressCount, 1);

  // Cancel, then one more Exit: the press made before is still counted.
  backend_.click(p.main.CmdExit);
  backend_.click(p.main.CmdExit);
  p.desktop.run();
  EXPECT_TRUE(p.desktop.ended());
  EXPECT_EQ(p.desktop.exitCode(), 0);
}

TEST_F(ProgramTest, APrintReachesThePrinterAndTheSettingsLoadOnTheFirstClickOfLoad) {
  Program& p = start();
  backend_.click(p.main.BtnSave);
  backend_.click(p.main.BtnLoad);  // the first Click of Load writes the defaults
  backend_.click(p.main.BtnPrint);
  backend_.click(p.main.TxtHowMany);
  backend_.type("1");
  backend_.click(p.main.CmdOk);
  p.run();
  EXPECT_EQ(files(), std::vector<std::string>{"VRNO.INI"});
  std::string expected = "\x1b\x6c\x0a";
  // No text was typed, so each of the five lines is 40 blanks. With the 3 bytes in front and the
  // closing CR LF that makes 3 + 5 * 42 + 2 = 215 bytes.
  for (int line = 0; line < 5; ++line) expected += std::string(40, ' ') + "\r\n";
  expected += "\r\n";
  EXPECT_EQ(target_.text(), expected);
}

TEST_F(ProgramTest, AnErrorThatEscapesEveryTrapIsShownAndTheProgramGoesOn) {
  Program& p = start();
  // This first run makes the main window modal, which the refusal below depends on.
  p.run();
  // Showing another window while the main window is modal is refused with 401.
  p.main.CmdExit.onClick = [&p] { p.help.form.setVisible(true); };
  // The box has to be announced before the run that raises it.
  backend_.expectBox("ERROR", msgbox::Ok);
  backend_.click(p.main.CmdExit);
  p.run();
  ASSERT_EQ(backend_.boxesShown().size(), 1u);
  EXPECT_NE(backend_.boxesShown()[0].text.find("401"), std::string::npos);
  EXPECT_FALSE(p.desktop.ended());
  EXPECT_TRUE(p.main.form.visible());
  EXPECT_FALSE(p.help.form.visible());
}

}  // namespace
}  // namespace varnello
