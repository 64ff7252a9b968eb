#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mainwin/label_commands.h"
#include "mainwin/main_window.h"
#include "mainwin/skip_settings_commands.h"
#include "storage/label_buffer.h"
#include "tests/devices/scratch_dir.h"
#include "toolkit/devices/speaker.h"
#include "toolkit/forms/desktop.h"
#include "toolkit/forms/message_box.h"
#include "toolkit/testing/headless_backend.h"
#include "toolkit/testing/recording_speaker.h"

namespace varnello {

using Tone = RecordingSpeaker::Tone;
using Tones = std::vector<Tone>;

inline std::ostream& operator<<(std::ostream& out, const Tone& t) {
  return out << t.hz << " Hz/" << t.ticks << " ticks";
}

inline const Tone WarningTone{600, 0.9};

// The main window on a headless desktop with the real label and skip
// commands connected as the program connects them, in a fresh current
// directory. Printing and the other windows are not part of it.
class StorageWindowTest : public ScratchDirTest {
 protected:
  struct Rig {
    HeadlessBackend backend;
    Desktop desktop{backend};
    MainWindow main{desktop};
    RecordingSpeaker speaker;
    LabelBuffer buffer;
    SkipSettings settings;
    LabelCommands labels{main, buffer, speaker};
    SkipSettingsCommands skips{main, settings, speaker};

    Rig() {
      MainCommands& c = main.commands;
      c.LoadLabel = [this] { labels.LoadLabel(); };
      c.SaveLabel = [this] { labels.SaveLabel(); };
      c.ClearLabel = [this] { labels.ClearLabel(); };
      c.DeleteLabel = [this](const std::string& name) { labels.DeleteLabel(name); };
      c.PrintStandardLabels = [](const std::int16_t&) {};
      c.PrintTwoPartLabels = [](const std::int16_t&) {};
      c.ShowFontWindow = [] {};
      c.ShowHelpWindow = [] {};
      c.LoadSkipSettingsOnce = [this] { skips.LoadSkipSettingsOnce(); };
      c.EnterSkipValue = [this](SkipWhich which) { skips.EnterSkipValue(which); };
      c.DefaultSkipSettings = [this] { skips.DefaultSkipSettings(); };
      c.WarningTone = [this] { speaker.tone(WarningTone.hz, WarningTone.ticks); };
      c.ExitClick = [] {};
      main.form.setVisible(true);
    }
  };

  // The window is made after the fixture moved into its directory, so that
  // File1 lists that directory.
  void SetUp() override {
    ScratchDirTest::SetUp();
    rig_ = std::make_unique<Rig>();
  }
  void TearDown() override {
    if (rig_) {
      EXPECT_TRUE(rig_->backend.allBoxesShown())
          << "a message box the test expected did not appear";
    }
    rig_.reset();
    ScratchDirTest::TearDown();
  }

  MainWindow& w() { return rig_->main; }
  HeadlessBackend& backend() { return rig_->backend; }
  Tones& tones() { return rig_->speaker.tones; }
  LabelBuffer& buffer() { return rig_->buffer; }
  SkipSettings& settings() { return rig_->settings; }
  LabelCommands& labels() { return rig_->labels; }
  SkipSettingsCommands& skips() { return rig_->skips; }

  // Input as the user gives it, delivered at once.
  void click(const Control& control) {
    backend().click(control);
    rig_->desktop.run();
  }
  void pressOk() { click(w().CmdOk); }
  // Chooses the command option and presses CmdOk.
  void run(OptionButton& option) {
    if (!option.value()) click(option);
    pressOk();
  }
  // Reads the directory again and clicks the entry of that name in File1.
  void highlight(const std::string& name) {
    w().File1.setPattern("*.LBL");
    const auto& names = w().File1.entries();
    auto it = std::find(names.begin(), names.end(), name);
    ASSERT_NE(it, names.end()) << name << " is not listed";
    backend().clickEntry(w().File1, static_cast<int>(it - names.begin()));
    rig_->desktop.run();
  }
  void expectBox(const std::string& title, int answer = msgbox::Ok) {
    backend().expectBox(title, answer);
  }
  // The texts of the message boxes shown, in order.
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : rig_->backend.boxesShown()) texts.push_back(box.text);
    return texts;
  }
  std::vector<std::string> labelTexts() {
    std::vector<std::string> texts;
    for (int n = 1; n <= 10; ++n) texts.push_back(w().labelLine(n).text());
    return texts;
  }
  void typeLabel(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      w().labelLine(static_cast<int>(i) + 1).setText(lines[i]);
    }
  }

  static std::string pad40(const std::string& text) {
    return text + std::string(40 - text.size(), ' ');
  }
  // The bytes of a label file whose first lines are `lines`, the others blank.
  static std::string labelFile(const std::vector<std::string>& lines) {
    std::string bytes;
    for (std::size_t i = 0; i < 10; ++i) bytes += pad40(i < lines.size() ? lines[i] : "") + "\r\n";
    return bytes;
  }

 private:
  std::unique_ptr<Rig> rig_;
};

}  // namespace varnello
