#include "mainwin/main_window.h"
#include "toolkit/forms/message_box.h"

namespace varnello {

namespace {

constexpr const char* OptionMessage =
    "Try as is before changing, default settings make work, Type in the number of lines to skip "
    "then click Ok, All changes are saved!!!";
constexpr const char* OptionTitle =
    "Make changes if second part of the label is not printing correctly!";

}  // namespace

// Choosing a command option only arms the command: CmdOk takes its caption and
// runs whatever option is selected when it is pressed.

void MainWindow::BtnLoad_Click() {
  CmdOk.setCaption("&Load");
  // The skip settings are read at the first choice of Load, by the user or by
  // ResetMainWindow, not at start-up.
  commands.LoadSkipSettingsOnce();
  PendingCommand = Armed::None;
}

void MainWindow::BtnSave_Click() {
  CmdOk.setCaption("&Save");
  PendingCommand = Armed::None;
}

void MainWindow::BtnClear_Click() {
  CmdOk.setCaption("&Clear");
  PendingCommand = Armed::None;
}

void MainWindow::BtnDelete_Click() {
  CmdOk.setCaption("&Delete");
  PendingCommand = Armed::None;
}

void MainWindow::BtnFontMenu_Click() {
  CmdOk.setCaption("&Font Menu");
  PendingCommand = Armed::None;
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
  PendingCommand = Armed::Print;
}

// The skip options explain themselves, then open their own box for a value
// and close the other one.
void MainWindow::BtnSkipBefore_Click() { skipOptionClick(TxtSkipBefore, TxtSkipAfter); }

void MainWindow::BtnSkipAfter_Click() { skipOptionClick(TxtSkipAfter, TxtSkipBefore); }

void MainWindow::skipOptionClick(TextBox& enable, TextBox& disable) {
  CmdOk.setCaption("&Ok");
  commands.WarningTone();
  form.desktop().messageBox(OptionMessage, msgbox::OkOnly, OptionTitle);
  disable.setEnabled(false);
  enable.setEnabled(true);
  form.setFocus(enable);
}

}  // namespace varnello
