/*
 * Connects the controls' events to the window's own handlers. The lambdas hold this, so the window
 * must stay at the same address for as long as its controls can raise events.
 */
#include "mainwin/main_window.h"

namespace varnello {

// The window itself has no Click handler: a click on it does nothing.
void MainWindow::installHandlers() {
  BtnLoad.onClick = [this] { BtnLoad_Click(); };
  BtnSave.onClick = [this] { BtnSave_Click(); };
  BtnClear.onClick = [this] { BtnClear_Click(); };
  BtnDelete.onClick = [this] { BtnDelete_Click(); };
  BtnFontMenu.onClick = [this] { BtnFontMenu_Click(); };
  BtnHelp.onClick = [this] { BtnHelp_Click(); };
  BtnDefault.onClick = [this] { BtnDefault_Click(); };
  BtnPrint.onClick = [this] { BtnPrint_Click(); };
  BtnSkipBefore.onClick = [this] { BtnSkipBefore_Click(); };
  BtnSkipAfter.onClick = [this] { BtnSkipAfter_Click(); };

  BtnStdLabel.onClick = [this] { BtnStdLabel_Click(); };
  Btn2Part.onClick = [this] { Btn2Part_Click(); };

  ChkUcase.onClick = [this] { ChkUcase_Click(); };
  ChkNoPunc.onClick = [this] { ChkNoPunc_Click(); };

  File1.onClick = [this] { File1_Click(); };

  for (int line = 1; line <= 10; ++line) {
    // line is captured by value, so each box keeps its own number after the loop ends; keyAscii is
    // passed on by reference.
    labelLine(line).onKeyPress = [this, line](int& keyAscii) {
      LabelLine_KeyPress(line, keyAscii);
    };
  }

  CmdOk.onClick = [this] { CmdOk_Click(); };
  // commands is read at the click, not here, so ExitClick may be assigned after the window is
  // constructed.
  CmdExit.onClick = [this] { commands.ExitClick(); };
}

}  // namespace varnello
