#include "mainwin/main_window.h"

namespace varnello {

// Back to the command state of start-up. The label type and what depends on
// it, the label lines, the label name, the file list and the skip values are
// left alone.
void MainWindow::ResetMainWindow() {
  // Runs BtnLoad's Click when it was not selected: caption, the one-time
  // settings load and the end of an armed print, all before the next step.
  BtnLoad.setValue(true);
  BtnDelete.setEnabled(true);
  BtnSave.setEnabled(true);
  BtnClear.setEnabled(true);
  BtnLoad.setEnabled(true);
  CmdOk.setCaption("&Load");
  FramePrint.setEnabled(false);
  TxtHowMany.setText("");
  // A ticked box raises its Click, which turns its flag off.
  ChkUcase.setValue(0);
  ChkNoPunc.setValue(0);
  CmdExit.setCaption("&Exit");
  TxtSkipBefore.setEnabled(false);
  TxtSkipAfter.setEnabled(false);
}

}  // namespace varnello
