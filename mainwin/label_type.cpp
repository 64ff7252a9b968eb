#include "mainwin/main_window.h"

namespace varnello {

// The label type touches only the To part and the skip controls: the label
// lines, the selected command and an armed print stay as they are.

void MainWindow::BtnStdLabel_Click() {
  LabelFrom.setCaption("Standard Label");
  LabelTo.setCaption("Not Active");
  // A selected skip option stays selected, only disabled.
  PicToInfo.setEnabled(false);
  BtnSkipAfter.setEnabled(false);
  BtnSkipBefore.setEnabled(false);
  TxtSkipAfter.setEnabled(false);
  TxtSkipBefore.setEnabled(false);
  BtnDefault.setEnabled(false);
}

void MainWindow::Btn2Part_Click() {
  // The skip options and a two-part print are reached only through here: the
  // stored values are in the boxes before anything can write the file.
  commands.LoadSkipSettingsOnce();
  PicToInfo.setEnabled(true);
  LabelFrom.setCaption("     From:    ");
  LabelTo.setCaption("    To:   ");
  // The skip boxes stay disabled; each skip option enables its own box.
  BtnSkipAfter.setEnabled(true);
  BtnSkipBefore.setEnabled(true);
  BtnDefault.setEnabled(true);
}

}  // namespace varnello
