#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/mainwin/main_window_fixture.h"

namespace varnello {
namespace {

namespace fs = std::filesystem;

// The file list reads the current directory, so the test runs in a fresh one.
class LabelName : public MainWindowTest {
 protected:
  LabelName() {
    // The test name is part of the path, so different tests never share a directory. Leftovers of
    // an interrupted run are removed first.
    dir_ = fs::temp_directory_path() /
           ("varnello-label-name-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
    for (const char* name : {"HOME.LBL", "mixed.Lbl", "OTHER.TXT"}) std::ofstream(name) << "x";
    // Set once the files exist. The list then holds HOME.LBL and mixed.Lbl, as the pattern ignores
    // case, but not OTHER.TXT.
    w.File1.setPattern("*.LBL");
  }
  ~LabelName() override {
    // The process steps out of the directory before it is deleted.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  // Gives entries.size() for a name that is not listed, which is no valid index.
  int indexOf(const std::string& name) const {
    const auto& entries = w.File1.entries();
    return static_cast<int>(std::find(entries.begin(), entries.end(), name) - entries.begin());
  }

 private:
  fs::path dir_;
  fs::path previous_;
};

TEST_F(LabelName, AClickInTheListReplacesTheTypedNameWithTheNameAsListed) {
  ASSERT_EQ(w.File1.entries().size(), 2u);
  typeInto(w.TxtLblName, "TYPED");
  backend.clickEntry(w.File1, indexOf("mixed.Lbl"));
  desktop.run();
  EXPECT_EQ(w.TxtLblName.text(), "mixed.Lbl");
  backend.clickEntry(w.File1, indexOf("HOME.LBL"));
  desktop.run();
  EXPECT_EQ(w.TxtLblName.text(), "HOME.LBL");
  // Choosing a name must not run a command.
  EXPECT_EQ(log, Log{});
}

// The name taken from the list stands selected: a name typed into the box
// next replaces it, and does not go in front of it.
TEST_F(LabelName, TheNameFromTheListIsReplacedByTyping) {
  backend.clickEntry(w.File1, indexOf("HOME.LBL"));
  desktop.run();
  EXPECT_TRUE(w.TxtLblName.selected());
  w.form.setFocus(w.File1);
  backend.key(Key::Tab);
  desktop.run();
  ASSERT_EQ(w.form.focused(), &w.TxtLblName);
  backend.type("WORK");
  desktop.run();
  EXPECT_EQ(w.TxtLblName.text(), "WORK");
}

TEST_F(LabelName, TheArrowKeysInTheListDoTheSame) {
  w.form.setFocus(w.File1);
  backend.key(Key::Down);
  desktop.run();
  // Nothing was highlighted, so the first Down lands on entry 0.
  EXPECT_EQ(w.TxtLblName.text(), w.File1.entries().at(0));
}

}  // namespace
}  // namespace varnello
