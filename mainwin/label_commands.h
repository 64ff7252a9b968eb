#pragma once

#include <string>

#include "mainwin/main_window.h"
#include "storage/label_buffer.h"
#include "toolkit/devices/speaker.h"

namespace varnello {

// Load, Save, Clear and Delete of the main window: label files in the current
// directory, shown in File1 and the ten label boxes. Each command reports its
// own failures in a message box and returns normally.
class LabelCommands {
 public:
  LabelCommands(MainWindow& main, LabelBuffer& buffer, Speaker& speaker);

  // Reads the file highlighted in File1 into the label boxes.
  void LoadLabel();
  // Derives a DOS file name from TxtLblName and saves under it.
  void SaveLabel();
  // Writes the label boxes to `fileName`, asking before it replaces a file.
  void SaveLabelAs(const std::string& fileName);
  // Empties the label boxes and the name, and arms Load.
  void ClearLabel();
  // Deletes the file of exactly that name, after asking.
  void DeleteLabel(const std::string& name);

 private:
  void warningTone();
  int messageBox(const std::string& text, int style, const std::string& title);
  void reportLoadFailure(int number);
  void reportSaveFailure(int number);
  void reportDeleteFailure(int number);

  MainWindow& main_;
  LabelBuffer& buffer_;
  Speaker& speaker_;
};

}  // namespace varnello
