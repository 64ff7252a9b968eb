#include "mainwin/main_window.h"

namespace varnello {

// Choosing a command option only arms the command: CmdOk takes its caption and
// runs whatever option is selected when it is pressed.

void MainWindow::BtnLoad_Click() {
  CmdOk.setCaption("&Load");
  // The skip settings are read at the first choice of Load, by the user or by
  // ResetMainWindow, not at start-up.
  commands.LoadSkipSettingsOnce();
  PendingCommand = "";
}

void MainWindow::BtnSave_Click() {
  CmdOk.setCaption("&Save");
  PendingCommand = "";
}

void MainWindow::BtnClear_Click() {
  CmdOk.setCaption("&Clear");
  PendingCommand = "";
}

void MainWindow::BtnDelete_Click() {
  CmdOk.setCaption("&Delete");
  PendingCommand = "";
}

void MainWindow::BtnFontMenu_Click() {
  CmdOk.setCaption("&Font Menu");
  PendingCommand = "";
}

// Help and Default leave an armed print alone, so that CmdOk re-arms it after
// running them.
void MainWindow::BtnHelp_Click() { CmdOk.setCaption("&Help"); }

void MainWindow::BtnDefault_Click() { CmdOk.setCaption("&Default"); }

void MainWindow::BtnPrint_Click() {
  CmdOk.setCaption("&Print");
  BtnDelete.setEnabled(false);
  BtnSave.setEnabled(false);
  BtnClear.setEnabled(false);
  BtnLoad.setEnabled(false);
  FramePrint.setEnabled(true);
  CmdExit.setCaption("&Cancel");
  PendingCommand = "PRINT";
}

}  // namespace varnello
