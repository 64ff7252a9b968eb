/*
 * Runs the file commands one after another, in success and in failure, and compares the number of
 * open descriptors before and after each. The steps share one window and one directory, so each
 * depends on the files, the name and the selected command left by those before it, and they cannot
 * be reordered freely.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/mainwin/storage_window_fixture.h"

namespace varnello {
namespace {

using Names = std::vector<std::string>;

// Reads the Linux /proc listing. The iterator's own descriptor is counted too, but in both
// readings, so it cancels out in the comparison.
int openDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

constexpr const char* OptionTitle =
    "Make changes if second part of the label is not printing correctly!";

class OpenFiles : public StorageWindowTest {
 protected:
  // Runs `command` and checks that it left no descriptor open.
  void leavesNothingOpen(const char* what, const std::function<void()>& command) {
    const int before = openDescriptors();
    command();
    EXPECT_EQ(openDescriptors(), before) << what;
  }
};

// Every file command, when it works and when it fails, closes what it opened
// before it returns.
TEST_F(OpenFiles, NoCommandLeavesAFileOpen) {
  put("OLD.LBL", labelFile({"old"}));
  leavesNothingOpen("the first Click of Load, no settings file", [&] {
    // Load is selected at start-up, and clicking a selected option raises nothing. Save is clicked
    // first so that the click on Load is a real change.
    click(w().BtnSave);
    click(w().BtnLoad);
  });
  leavesNothingOpen("Load", [&] {
    highlight("OLD.LBL");
    pressOk();
  });
  leavesNothingOpen("Load of a file that is gone", [&] {
    highlight("OLD.LBL");
    // Renamed after the highlight, so the list still offers OLD.LBL when Load tries to open it.
    std::filesystem::rename("OLD.LBL", "KEPT.LBL");
    expectBox("ERROR");
    pressOk();
  });
  leavesNothingOpen("Save of a new file", [&] {
    w().TxtLblName.setText("NEW");
    run(w().BtnSave);
  });
  leavesNothingOpen("Save over a file, answered No", [&] {
    w().TxtLblName.setText("NEW");
    expectBox("WARNING", msgbox::No);
    // Save is still selected from the step before, so pressing OK is enough to repeat it.
    pressOk();
  });
  leavesNothingOpen("Save over a file, answered Yes", [&] {
    w().TxtLblName.setText("NEW");
    expectBox("WARNING", msgbox::Yes);
    pressOk();
  });
  leavesNothingOpen("Save over a directory", [&] {
    std::filesystem::create_directory("DIR.LBL");
    w().TxtLblName.setText("DIR");
    expectBox("ERROR");
    pressOk();
  });
  leavesNothingOpen("Delete", [&] {
    // Delete takes the name literally, so the extension is spelled out here, unlike in the Save
    // steps.
    w().TxtLblName.setText("NEW.LBL");
    expectBox("LOOK OUT!!!", msgbox::Yes);
    run(w().BtnDelete);
  });
  leavesNothingOpen("Delete of a missing file", [&] {
    w().TxtLblName.setText("NONE.LBL");
    expectBox("LOOK OUT!!!", msgbox::Yes);
    expectBox("ERROR");
    pressOk();
  });
  leavesNothingOpen("a skip entry", [&] {
    click(w().Btn2Part);
    expectBox(OptionTitle);
    click(w().BtnSkipBefore);
    w().TxtSkipBefore.setText("7");
    pressOk();
  });
  leavesNothingOpen("a skip entry whose write fails", [&] {
    // A directory in place of the settings file makes the write fail. It stays there, so the
    // Default step below fails the same way.
    std::filesystem::remove("VRNO.INI");
    std::filesystem::create_directory("VRNO.INI");
    w().TxtSkipBefore.setText("8");
    expectBox("ERROR");
    pressOk();
  });
  leavesNothingOpen("Default whose write fails", [&] {
    expectBox("ERROR");
    run(w().BtnDefault);
  });
  // OLD.LBL was renamed, NEW.LBL deleted, and the other two are the directories made above; a
  // forgotten temporary file would show up here.
  EXPECT_EQ(entries(), (Names{"DIR.LBL", "KEPT.LBL", "VRNO.INI"}));
}

}  // namespace
}  // namespace varnello
