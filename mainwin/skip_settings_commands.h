#pragma once

#include <cstdint>
#include <string>

#include "mainwin/main_window.h"
#include "storage/skip_settings.h"
#include "toolkit/devices/speaker.h"

namespace varnello {

// The skip options of the main window, the entry of a value and Default.
class SkipSettingsCommands {
 public:
  SkipSettingsCommands(MainWindow& main, SkipSettings& settings, Speaker& speaker);

  // BtnLoad's one-time load.
  void LoadSkipSettingsOnce();
  // Reads VRNO.INI; any failure falls back to the defaults without a word,
  // written only where no file or no readable content was there.
  void LoadSkipSettings();
  // Takes the value typed into the box of `which` and saves both values.
  void EnterSkipValue(SkipWhich which);
  // Saves 3 and 3 and shows them.
  void DefaultSkipSettings();
  // Both current values to VRNO.INI, SkipBefore first.
  void WriteSkipSettings();

 private:
  void reportWriteFailure();
  // 3 and 3 in memory and in the boxes; the file is not touched.
  void useDefaults();

  MainWindow& main_;
  SkipSettings& settings_;
  Speaker& speaker_;
};

}  // namespace varnello
